// Transforms applied twice: to GL through the framework's own calls (its
// pixel projection, ofTranslate, ofRotate, ofScale, push and pop), and to the
// transform model's matrices (ofTransformModel.h), so that a test can set up
// a drawing as sketches do and ask the model where its vertices go.
#pragma once

#include "ofGraphics.h"
#include "ofRenderer.h"
#include "ofTransformModel.h"

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

class ModelledTransforms {
public:
    // The framework's pixel projection and camera for a w x h viewport (the
    // GL viewport is the caller's), the model-view stack emptied.
    void setupScreen(int w, int h) {
        for (size_t i = 1; i < stack.size(); i++) ofPopMatrix();  // GL's stack as deep as the model's
        rendererSetupScreen(w, h);
        stack.assign(1, TransformMatrix{});
        screenMatrices(w, h, projection, stack.back());
        steps.str("");
    }

    void translate(float x, float y, float z) {
        ofTranslate(x, y, z);
        matrixTranslate(stack.back(), x, y, z);
        note() << "translate(" << x << ", " << y << ", " << z << ") ";
    }
    void rotate(float degrees, float ax, float ay, float az) {
        ofRotate(degrees, ax, ay, az);
        matrixRotate(stack.back(), degrees, ax, ay, az);
        note() << "rotate(" << degrees << ", " << ax << ", " << ay << ", " << az << ") ";
    }
    void scale(float x, float y, float z) {
        ofScale(x, y, z);
        matrixScale(stack.back(), x, y, z);
        note() << "scale(" << x << ", " << y << ", " << z << ") ";
    }
    void push() {
        ofPushMatrix();
        stack.push_back(stack.back());
        note() << "push ";
    }
    void pop() {
        if (stack.size() < 2) return;
        ofPopMatrix();
        stack.pop_back();
        note() << "pop ";
    }

    // One step of the kind sketches take: mostly moves and turns in the
    // plane, sometimes a scale, a turn out of the plane (which brings the
    // perspective in, and with large angles the near and far planes), a push
    // or a pop. Positions are about a w x h viewport.
    void randomStep(std::mt19937& rng, int w, int h) {
        auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        auto fractional = [&rng](float whole) {
            static const float kParts[] = {0, 0.5f, 0.25f, 0.75f, 1.0f / 256, 0.1f};
            return whole + kParts[rng() % 6];
        };
        switch (rng() % 12) {
        case 0:
        case 1:
        case 2:
            translate(fractional(std::floor(uniform(-0.4f * w, 0.6f * w))),
                      fractional(std::floor(uniform(-0.4f * h, 0.6f * h))), 0);
            break;
        case 3:
        case 4: {
            static const float kAngles[] = {7, 15, 30, 45, 90, 180, -7, -15, -90, 13, 19, 22, 103, 188};
            rotate(rng() % 2 ? kAngles[rng() % 14] : uniform(-360, 360), 0, 0, 1);
            break;
        }
        case 5:
            scale(rng() % 3 ? uniform(0.3f, 3) : (rng() % 2 ? 2.0f : 0.5f), rng() % 3 ? uniform(0.3f, 3) : -1.0f, 1);
            break;
        case 6:
            rotate(uniform(-70, 70), 1, 0, 0);
            break;
        case 7:
            rotate(uniform(-70, 70), 0, 1, 0);
            break;
        case 8:
            rotate(uniform(-180, 180), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
            break;
        case 9:
            translate(0, 0, uniform(-0.5f * h, 0.5f * h));
            break;
        case 10:
            if (stack.size() < 8) push();
            break;
        default:
            pop();
            break;
        }
    }

    // A turn out of the plane about the viewport's centre, so steep that
    // figures around the new origin reach past the near plane towards the
    // camera (and away from it, far off).
    void tilt(std::mt19937& rng, int w, int h) {
        translate(0.5f * w, 0.5f * h, 0);
        const float degrees = std::uniform_real_distribution<float>(70, 89.5f)(rng) * (rng() % 2 ? 1 : -1);
        if (rng() % 2) {
            rotate(degrees, 1, 0, 0);
        } else {
            rotate(degrees, 0, 1, 0);
        }
    }

    // The origin moved to the viewport's centre, as far from the camera as
    // the far plane (ten times the camera's distance to the plane z = 0),
    // give or take a little: figures there lie across it.
    void toFarPlane(std::mt19937& rng, int w, int h) {
        const float dist = 0.5f * h / 0x1.279a74p-1f;  // a 60-degree field spans h pixels at this distance
        translate(0.5f * w, 0.5f * h, -9 * dist + std::uniform_real_distribution<float>(-100, 100)(rng));
    }

    // Clip coordinates of drawing-space (x, y, z) under the current matrices.
    void clip(float x, float y, float z, float out[4]) {
        TransformMatrix mvp;
        matrixMultiply(mvp.m, projection.m, stack.back().m);
        vertexToClip(mvp.m, x, y, z, out);
    }

    // What was done since setupScreen, for failure messages.
    std::string description() const { return steps.str(); }

private:
    std::ostringstream& note() {
        steps.precision(9);
        return steps;
    }

    TransformMatrix projection{};
    std::vector<TransformMatrix> stack{TransformMatrix{}};
    std::ostringstream steps;
};
