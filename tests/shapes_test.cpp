/*
 * Tests how Cube, Sphere and Cylinder draw, in a window lit as the shape scene is, with all
 * attribute state saved in SetUp and restored in TearDown. Helpers read the back buffer to collect
 * the pixels that are not white, or to take the middle one. Others snapshot the modelview matrix,
 * the current colour, a fixed list of capabilities and the material of each face. Together they
 * check that a draw sets only its own material on both faces. Further cases cover the wire flag,
 * the cylinder's orientation value, a missing quadric and a kind outside the presets.
 */
#include "gl_window.h"
#include "reshape_window.h"
#include "shapes.h"

#include <gtest/gtest.h>

#include <GL/glu.h>
#include <array>
#include <vector>

namespace {

using Matrix = std::array<float, 16>;
using Colour = std::array<float, 4>;

// Lit as the shape scene is lit, by light 0 shining from behind the eye, which looks
// down -z at a point 5 units away, on white. What a test changes is undone after it.
class ShapeTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        // This saves every attribute group so that glPopAttrib in TearDown undoes the lights,
        // enables, clear colour and materials a test sets. Matrices are not attribute state, so
        // they are not part of it.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        reshapeWindow(testWindowWidth, testWindowHeight);
        // A w of 0 makes a directional light coming from +z. Its direction is taken under the
        // modelview that reshapeWindow left, before the translation below.
        const float fromEye[] = {0, 0, 1, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, fromEye);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_NORMALIZE);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
        // With a white background, drawnPixels can count every pixel that is not white as drawn.
        glClearColor(1, 1, 1, 1);
        clear();
        glTranslatef(0, 0, -5);
    }

    void TearDown() override
    {
        if (!IsSkipped())
            glPopAttrib();
    }

    static void clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
};

bool isWhite(Pixel pixel)
{
    return pixel.red == 255 && pixel.green == 255 && pixel.blue == 255;
}

// The pixels that the shape drew on the white background.
std::vector<Pixel> drawnPixels()
{
    Frame frame = readBackBuffer();
    std::vector<Pixel> drawn;
    for (int y = 0; y < frame.height; y++)
        for (int x = 0; x < frame.width; x++)
            if (!isWhite(frame.at(x, y)))
                drawn.push_back(frame.at(x, y));
    return drawn;
}

Pixel middlePixel()
{
    return readBackBuffer().at(testWindowWidth / 2, testWindowHeight / 2);
}

// If a draw leaves any of these changed, the comparison fails. Both snapshots read this same list
// in the same order, so their vectors line up entry by entry.
const GLenum capabilities[] = {
    GL_LIGHTING,      GL_LIGHT0,          GL_LIGHT1,      GL_DEPTH_TEST,
    GL_NORMALIZE,     GL_COLOR_MATERIAL,  GL_CULL_FACE,   GL_BLEND,
    GL_TEXTURE_2D,    GL_RESCALE_NORMAL,  GL_AUTO_NORMAL, GL_POLYGON_OFFSET_FILL,
    GL_VERTEX_ARRAY,  GL_NORMAL_ARRAY,    GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY,
};

std::vector<bool> enabledCapabilities()
{
    std::vector<bool> enabled;
    for (GLenum capability : capabilities)
        enabled.push_back(glIsEnabled(capability));
    return enabled;
}

Matrix modelviewMatrix()
{
    Matrix matrix;
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix.data());
    return matrix;
}

Colour currentColour()
{
    Colour colour;
    glGetFloatv(GL_CURRENT_COLOR, colour.data());
    return colour;
}

Colour colourOf(const float* values)
{
    // Exactly four floats are read, so every material array a shape holds must have at least four.
    return {values[0], values[1], values[2], values[3]};
}

Colour materialOf(GLenum face, GLenum value)
{
    Colour colour{};
    glGetMaterialfv(face, value, colour.data());
    return colour;
}

// Draws the shape over an unusual state and a grey material, then checks that the
// draw set its own material on both faces and left everything else as it was.
template <typename Shape>
void expectDrawSetsOnlyItsMaterial(Shape& shape)
{
    // The rotation, colour and grey material are unlike anything a shape sets. A draw that resets
    // them to defaults, or fails to set its own values, then shows in the checks below.
    glRotatef(30, 1, 2, 3);
    glColor4f(0.3f, 0.6f, 0.9f, 0.5f);
    const float grey[] = {0.5f, 0.5f, 0.5f, 0.5f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, grey);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, grey);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 7);
    Matrix modelview = modelviewMatrix();
    Colour colour = currentColour();
    std::vector<bool> enabled = enabledCapabilities();

    shape.draw();

    // Float equality is exact. A draw that undoes its transforms by applying the inverse
    // transforms, rather than by restoring a saved matrix, can fail here through rounding.
    EXPECT_EQ(modelview, modelviewMatrix());
    EXPECT_EQ(colour, currentColour());
    EXPECT_EQ(enabled, enabledCapabilities());
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        EXPECT_EQ(colourOf(shape.ambient), materialOf(face, GL_AMBIENT));
        EXPECT_EQ(colourOf(shape.diffuse), materialOf(face, GL_DIFFUSE));
        EXPECT_EQ(colourOf(shape.specular), materialOf(face, GL_SPECULAR));
        // Shininess is a single value, so only the first of the four floats read is compared.
        EXPECT_EQ(shape.shininess, materialOf(face, GL_SHININESS)[0]);
    }
    // A GL error raised during the draw, such as a matrix stack underflow, fails the test here.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// Stands the cylinder's axis upright through the middle of the window.
void standUpright()
{
    // glRotatef acts on vertices before this translation: a turn of -90 about x maps +z onto +y,
    // so an axis along z ends up pointing up the window.
    glTranslatef(0, -0.5f, 0);
    glRotatef(-90, 1, 0, 0);
}

int brightness(Pixel pixel)
{
    return pixel.red + pixel.green + pixel.blue;
}

}  // namespace

TEST_F(ShapeTest, DrawSetsItsMaterialOnBothFacesAndLeavesTheRestAsItWas)
{
    // With culling and blending on, the snapshot also covers capabilities a draw might switch off.
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    for (int wire : {0, 1}) {
        SCOPED_TRACE(wire ? "wire" : "solid");
        Cube cube(0.5, 4, wire);
        expectDrawSetsOnlyItsMaterial(cube);
        Sphere sphere(0.4, 5, wire);
        expectDrawSetsOnlyItsMaterial(sphere);
    }
    for (int orientation : {2, 0}) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        Cylinder cylinder(0.5, 0.3, 1.0, 20, 15, 1, orientation);
        expectDrawSetsOnlyItsMaterial(cylinder);
    }
}

TEST_F(ShapeTest, WireOneDrawsTheWirePrimitiveAnyOtherValueTheSolidOne)
{
    for (bool isCube : {true, false}) {
        SCOPED_TRACE(isCube ? "cube" : "sphere");
        std::vector<std::vector<unsigned char>> pictures;
        std::vector<size_t> drawn;
        // The wire picture comes first and the three solid ones follow. Values 0, 2 and -1 must
        // give identical frames. The wire outline must cover less than half the pixels of the
        // solid at 0.
        for (int wire : {1, 0, 2, -1}) {
            clear();
            if (isCube) {
                Cube cube(1.0, 4, wire);
                cube.draw();
            } else {
                Sphere sphere(0.8, 5, wire);
                sphere.draw();
            }
            pictures.push_back(readBackBuffer().rgb);
            drawn.push_back(drawnPixels().size());
        }
        EXPECT_LT(drawn[0], drawn[1] / 2);
        EXPECT_TRUE(pictures[1] == pictures[2] && pictures[1] == pictures[3]);
    }
}

TEST_F(ShapeTest, OrientationTwoTurnsTheNormalsAwayFromTheAxisAnyOtherTowardIt)
{
    standUpright();
    std::vector<int> middles;
    // middles[0] holds orientation 2. Orientations 0, 1 and 3 must match each other exactly and be
    // more than 200 darker than it.
    for (int orientation : {2, 0, 1, 3}) {
        clear();
        Cylinder cylinder(0.5, 0.5, 1.0, 20, 15, 1, orientation);
        cylinder.draw();
        middles.push_back(brightness(middlePixel()));
    }
    // Facing the light, the outer side is lit only when its normals point outward.
    EXPECT_GT(middles[0], middles[1] + 200);
    // The light comes from behind the eye and the cylinder is upright, so the middle pixel shows
    // the outer side facing the light.
    EXPECT_EQ(middles[1], middles[2]);
    EXPECT_EQ(middles[1], middles[3]);
}

TEST_F(ShapeTest, OpenCylinderShowsTheBackgroundThroughItsAxis)
{
    // Without standUpright the axis points along the line of sight, so the middle pixel looks down
    // the open tube. More than 1000 drawn pixels shows that the walls were still drawn.
    Cylinder cylinder(0.5, 0.3, 1.0, 20, 15, 1, 2);
    cylinder.draw();
    EXPECT_GT(drawnPixels().size(), 1000u);
    EXPECT_TRUE(isWhite(middlePixel()));
}

TEST_F(ShapeTest, CylinderWithoutAQuadricDrawsNothing)
{
    Cylinder cylinder(0.5, 0.3, 1.0, 20, 15, 1, 2);
    // The quadric is freed and nulled so that draw meets a null quadric; it must then draw
    // nothing, not even a single pixel.
    gluDeleteQuadric(cylinder.quadric);
    cylinder.quadric = nullptr;
    cylinder.draw();
    EXPECT_TRUE(drawnPixels().empty());
}

TEST_F(ShapeTest, ShapeOfAKindOutsideThePresetsIsDrawnBlack)
{
    // Kind 7 is not one of the presets. A brightness of 0 needs zero red, green and blue on each
    // drawn pixel, and the check for more than 1000 pixels keeps the test from passing because
    // nothing was drawn at all.
    Cube cube(1.0, 7, 0);
    cube.draw();
    std::vector<Pixel> drawn = drawnPixels();
    EXPECT_GT(drawn.size(), 1000u);
    for (Pixel pixel : drawn)
        ASSERT_EQ(0, brightness(pixel));
}
