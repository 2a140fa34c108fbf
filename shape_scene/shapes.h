#pragma once

#include "material.h"

#include <GL/glu.h>

// The lit solids of the shape scene. Each copies its material once when it is made and
// sets it on front and back faces at every draw; none uses colour material, and a draw
// leaves the material current, the matrices, capabilities and colour as they were. A shape
// owns its material and the cylinder its quadric: they go with the shape, which is
// therefore not copied.

class Cube {
public:
    Cube(double size, int materialKind, int wire);
    ~Cube();
    Cube(const Cube&) = delete;
    Cube& operator=(const Cube&) = delete;
    void draw();  // centred at the current origin, edges along the axes

    float ambient[4];
    float diffuse[4];
    float specular[4];
    float shininess;
    Material* material;
    double size;
    int wire;  // 1: wire cube; any other value: solid
};

class Sphere {
public:
    Sphere(double radius, int materialKind, int wire);
    ~Sphere();
    Sphere(const Sphere&) = delete;
    Sphere& operator=(const Sphere&) = delete;
    void draw();  // centred at the current origin

    float ambient[4];
    float diffuse[4];
    float specular[4];
    float shininess;
    Material* material;
    double radius;
    int wire;  // 1: wire sphere; any other value: solid
};

// An open cylinder along +z from its base at the current origin.
class Cylinder {
public:
    Cylinder(double baseRadius, double topRadius, double height, int slices, int stacks,
             int materialKind, int orientation);
    ~Cylinder();
    Cylinder(const Cylinder&) = delete;
    Cylinder& operator=(const Cylinder&) = delete;
    void draw();

    GLUquadric* quadric;  // null when none could be made: the cylinder is then not drawn
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float shininess;
    Material* material;
    double baseRadius;
    double topRadius;
    double height;
    int slices;
    int stacks;
    int orientation;  // 2: normals away from the axis; any other value: toward it
};
