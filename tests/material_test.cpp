/*
 * Tests Material(kind) against a table of presets written as decimals, comparing bit patterns so
 * that even the smallest rounding difference fails. One valuesOf flattens a material into ambient,
 * diffuse and specular, four floats each, then shininess; the other parses a table row the same
 * way, giving 13 values each. Kinds 0 to 6 must match their rows, and any other kind must leave
 * all 13 values zero.
 */
#include "material.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <vector>

namespace {

// The presets as decimals, ambient | diffuse | specular | shininess, one row per kind.
const char* const presetTable[] = {
    "0.25 0.20725 0.20725 1 | 1 0.829 0.829 1 | 0.296648 0.296648 0.296648 1 | 10.24",
    "0.24725 0.1995 0.0745 1 | 0.75164 0.60648 0.22648 1 | 0.628281 0.555802 0.366059 1 | 51.2",
    "0.8 0.1995 0.0745 1 | 0.75164 0.10648 0.22648 1 | 0.928281 0.155802 0.366059 1 | 51.2",
    "0.01 0.995 0.0745 1 | 0.075164 0.910648 0.22648 1 | 0.0928281 0.9155802 0.1366059 1 | 21.2",
    "0.08 0.1995 0.90745 1 | 0.075164 0.10648 0.922648 1 | 0.0928281 0.155802 0.9366059 1 | 31.2",
    "0.955 0.4995 0.100745 1 | 0.845164 0.30648 0.22648 1 | 0.928281 0.455802 0.1366059 1 | 11.2",
    "0.00955 0.004995 0.00100745 0.1 | 0.00845164 0.030648 0.022648 0.1 | "
    "0.00928281 0.00455802 0.01366059 0.1 | 0.02",
};

// The thirteen values of a material in the order of a table row.
std::vector<float> valuesOf(const Material& material)
{
    std::vector<float> values;
    // Each colour holds four floats, so three colours and shininess make 13.
    for (const float* colour : {material.ambient, material.diffuse, material.specular})
        values.insert(values.end(), colour, colour + 4);
    values.push_back(material.shininess);
    return values;
}

// Each decimal as the single-precision float nearest to it.
std::vector<float> valuesOf(const char* row)
{
    std::istringstream words(row);
    std::vector<float> values;
    std::string word;
    // The "|" separators are skipped, leaving 4 + 4 + 4 + 1 values.
    while (words >> word)
        if (word != "|")
            values.push_back(strtof(word.c_str(), nullptr));
    return values;
}

uint32_t bitsOf(float value)
{
    uint32_t bits;
    // memcpy reads the float's bits without breaking the aliasing rules of a pointer cast.
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

TEST(MaterialTest, EachKindHoldsItsPresetBitForBit)
{
    for (int kind = 0; kind < 7; kind++) {
        std::vector<float> expected = valuesOf(presetTable[kind]);
        std::vector<float> held = valuesOf(Material(kind));
        // The counts are checked first, so a malformed row fails here rather than reading past the
        // end in the loop below.
        ASSERT_EQ(13u, expected.size());
        ASSERT_EQ(13u, held.size());
        for (size_t i = 0; i < expected.size(); i++)
            EXPECT_EQ(bitsOf(expected[i]), bitsOf(held[i])) << "kind " << kind << " value " << i;
    }
}

TEST(MaterialTest, AlphaIsOneForKindsZeroToFiveAndATenthForKindSix)
{
    for (int kind = 0; kind < 7; kind++) {
        Material material(kind);
        // Only kind 6, the last row, has an alpha of 0.1.
        float alpha = kind == 6 ? 0.1f : 1.0f;
        EXPECT_EQ(alpha, material.ambient[3]) << "kind " << kind;
        EXPECT_EQ(alpha, material.diffuse[3]) << "kind " << kind;
        EXPECT_EQ(alpha, material.specular[3]) << "kind " << kind;
    }
}

TEST(MaterialTest, ValuesThatTheNearestFloatMustMeet)
{
    EXPECT_EQ(0x4123d70au, bitsOf(Material(0).shininess));       // 10.24
    EXPECT_EQ(0x3ebb6c16u, bitsOf(Material(2).specular[2]));     // 0.366059
    EXPECT_EQ(0x3f6a6377u, bitsOf(Material(3).specular[1]));     // 0.9155802
    EXPECT_EQ(0x3f6fc567u, bitsOf(Material(4).specular[2]));     // 0.9366059
    EXPECT_EQ(0x3e0be26bu, bitsOf(Material(5).specular[2]));     // 0.1366059
}

TEST(MaterialTest, KindOutsideTheTableHoldsZerosWhateverTheMemoryHeld)
{
    for (int kind : {-1, 7, INT_MIN, INT_MAX}) {
        alignas(Material) unsigned char memory[sizeof(Material)];
        // Filling the storage with a non-zero byte before placement new means any value the
        // constructor leaves unset shows up as non-zero.
        memset(memory, 0xab, sizeof memory);
        Material* material = new (memory) Material(kind);
        EXPECT_EQ(std::vector<float>(13, 0.0f), valuesOf(*material)) << "kind " << kind;
    }
}
