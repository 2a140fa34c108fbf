/*
 * Maps a preset number to one row of a fixed table of lighting values. The constructor checks the
 * number against the table's size. When it is in range, it copies the row's three four-component
 * colours and its shininess into the Material's own fields.
 */
#include "material.h"

#include <algorithm>
#include <iterator>

namespace {

struct Preset {
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float shininess;
};

// Rows are picked by kind in order, from 0. Only the last row has an alpha of 0.1 rather than 1.
const Preset presets[] = {
    {{0.25f, 0.20725f, 0.20725f, 1}, {1, 0.829f, 0.829f, 1},
     {0.296648f, 0.296648f, 0.296648f, 1}, 10.24f},
    {{0.24725f, 0.1995f, 0.0745f, 1}, {0.75164f, 0.60648f, 0.22648f, 1},
     {0.628281f, 0.555802f, 0.366059f, 1}, 51.2f},
    {{0.8f, 0.1995f, 0.0745f, 1}, {0.75164f, 0.10648f, 0.22648f, 1},
     {0.928281f, 0.155802f, 0.366059f, 1}, 51.2f},
    {{0.01f, 0.995f, 0.0745f, 1}, {0.075164f, 0.910648f, 0.22648f, 1},
     {0.0928281f, 0.9155802f, 0.1366059f, 1}, 21.2f},
    {{0.08f, 0.1995f, 0.90745f, 1}, {0.075164f, 0.10648f, 0.922648f, 1},
     {0.0928281f, 0.155802f, 0.9366059f, 1}, 31.2f},
    {{0.955f, 0.4995f, 0.100745f, 1}, {0.845164f, 0.30648f, 0.22648f, 1},
     {0.928281f, 0.455802f, 0.1366059f, 1}, 11.2f},
    {{0.00955f, 0.004995f, 0.00100745f, 0.1f}, {0.00845164f, 0.030648f, 0.022648f, 0.1f},
     {0.00928281f, 0.00455802f, 0.01366059f, 0.1f}, 0.02f},
};

// Taken from the table itself, so an added row widens the accepted kinds without any change to the
// constructor.
const int presetCount = std::size(presets);

}  // namespace

Material::Material(int kind)
{
    // For an out-of-range kind, the constructor returns before copying anything, so every member
    // keeps its zero initialiser from the class.
    if (kind < 0 || kind >= presetCount)
        return;
    const Preset& preset = presets[kind];
    std::copy(std::begin(preset.ambient), std::end(preset.ambient), ambient);
    std::copy(std::begin(preset.diffuse), std::end(preset.diffuse), diffuse);
    std::copy(std::begin(preset.specular), std::end(preset.specular), specular);
    shininess = preset.shininess;
}
