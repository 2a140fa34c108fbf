#pragma once

// The surface that OpenGL lighting takes for a lit shape, from one of seven presets.
class Material {
public:
    // kind 0 to 6 picks a preset; any other kind leaves every value 0, so a shape of
    // such a kind is drawn black.
    explicit Material(int kind);

    float ambient[4] = {};
    float diffuse[4] = {};
    float specular[4] = {};
    float shininess = 0;
};
