/*
 * Implements the three lit shapes. Each constructor stores its sizes, makes a Material from its
 * kind through takeMaterial and copies that Material's values into the shape's own arrays. Each
 * draw sets those copied values through setMaterial before calling its GLUT or GLU routine. The
 * cylinder also makes a GLU quadric in its constructor and frees it in its destructor, and every
 * destructor deletes the shape's Material.
 */
#include "shapes.h"

#include <GL/glut.h>
#include <algorithm>
#include <iterator>

namespace {

const int sphereSlices = 16;
const int sphereStacks = 7;
// These are the only values the wire and orientation fields are compared with; every other value
// takes the other branch.
const int wireForm = 1;
const int outsideOrientation = 2;

// Makes the shape's material and keeps a copy of its values, which every draw sets.
template <typename Shape>
void takeMaterial(Shape& shape, int kind)
{
    // The shape keeps ownership of the Material and deletes it in its destructor; draws read only
    // the copied arrays.
    shape.material = new Material(kind);
    const Material& made = *shape.material;
    std::copy(std::begin(made.ambient), std::end(made.ambient), shape.ambient);
    std::copy(std::begin(made.diffuse), std::end(made.diffuse), shape.diffuse);
    std::copy(std::begin(made.specular), std::end(made.specular), shape.specular);
    shape.shininess = made.shininess;
}

template <typename Shape>
void setMaterial(const Shape& shape)
{
    // All four values are set at every draw because the shapes share one OpenGL material state.
    // Without this, a shape would take on the material of whichever shape was drawn last.
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, shape.ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, shape.diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, shape.specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shape.shininess);
}

}  // namespace

Cube::Cube(double size, int materialKind, int wire) : size(size), wire(wire)
{
    takeMaterial(*this, materialKind);
}

Cube::~Cube()
{
    delete material;
}

void Cube::draw()
{
    setMaterial(*this);
    if (wire == wireForm)
        glutWireCube(size);
    else
        glutSolidCube(size);
}

Sphere::Sphere(double radius, int materialKind, int wire) : radius(radius), wire(wire)
{
    takeMaterial(*this, materialKind);
}

Sphere::~Sphere()
{
    delete material;
}

void Sphere::draw()
{
    setMaterial(*this);
    if (wire == wireForm)
        glutWireSphere(radius, sphereSlices, sphereStacks);
    else
        glutSolidSphere(radius, sphereSlices, sphereStacks);
}

Cylinder::Cylinder(double baseRadius, double topRadius, double height, int slices, int stacks,
                   int materialKind, int orientation)
    : baseRadius(baseRadius), topRadius(topRadius), height(height), slices(slices),
      stacks(stacks), orientation(orientation)
{
    takeMaterial(*this, materialKind);
    // gluNewQuadric can return null, which is why both draw and the destructor check quadric
    // before using it.
    quadric = gluNewQuadric();
}

Cylinder::~Cylinder()
{
    if (quadric)
        gluDeleteQuadric(quadric);
    delete material;
}

void Cylinder::draw()
{
    if (!quadric)
        return;
    // Style and normals are set again at each draw, so the cylinder is filled with smooth normals
    // whatever was done to the public quadric since.
    gluQuadricDrawStyle(quadric, GLU_FILL);
    gluQuadricNormals(quadric, GLU_SMOOTH);
    setMaterial(*this);
    gluQuadricOrientation(quadric, orientation == outsideOrientation ? GLU_OUTSIDE : GLU_INSIDE);
    gluCylinder(quadric, baseRadius, topRadius, height, slices, stacks);
}
