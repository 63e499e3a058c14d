/*
 * Fills a scene with fixed geometry, lights and one camera, so that what the renderer shows can be
 * compared from run to run. Both builders first set the scene's ambient light and fog, then add
 * the shapes through one helper, then the point lights, and the view camera last. Sizes, positions
 * and colours come from constants and loop counters, with nothing random, so equal arguments give
 * the same layout.
 */
#include "scenario/TestRoom.h"

#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TextureLoad.h"

namespace hh {
namespace {

// Returns the renderer so that the caller can set what is not passed in: texture, textureScale or
// emissive. The callers do this at once, before adding the next shape. The position is the shape's
// centre, not its base.
MeshRenderer& AddShape(Scene& scene, const char* name, MeshShape shape, Vector3 size, Vector3 position, Color color,
                       bool isStatic) {
    GameObject& go = scene.createObject(name);
    go.transform().setPosition(position);
    auto& r = go.addComponent<MeshRenderer>();
    r.shape = shape;
    r.size = size;
    r.color = color;
    r.isStatic = isStatic;
    return r;
}

// The player's view: a camera tagged "MainCamera" with the flashlight on a child.
Camera& AddViewCamera(Scene& scene, Vector3 position, float yaw, float pitch) {
    GameObject& go = scene.createObject("Main Camera");
    go.setTag("MainCamera");
    go.transform().setPosition(position);
    // Both callers pass yaw 0, which looks along -z, so only the pitch turns the view; a positive
    // pitch looks down.
    go.transform().setRotation(YawRotation(yaw) * PitchRotation(pitch));
    auto& camera = go.addComponent<Camera>();
    camera.fieldOfView = 60.0f;
    camera.farClip = 100.0f;
    camera.backgroundColor = {0.02f, 0.02f, 0.03f, 1.0f};
    // The torch gets no position or rotation of its own: as a child of the camera object it
    // follows the view.
    GameObject& torch = scene.createObject("Flashlight", &go);
    auto& spot = torch.addComponent<Light>();
    spot.kind = LightType::Spot;
    spot.color = {1.0f, 0.95f, 0.85f, 1.0f};
    spot.intensity = 1.6f;
    spot.range = 15.0f;
    spot.spotAngle = 50.0f;
    return camera;
}

void AddPointLight(Scene& scene, Vector3 position, Color color, float intensity, float range) {
    GameObject& go = scene.createObject("Lamp");
    go.transform().setPosition(position);
    auto& light = go.addComponent<Light>();
    light.kind = LightType::Point;
    light.color = color;
    light.intensity = intensity;
    light.range = range;
}

}  // namespace

void BuildTestRoom(Scene& scene) {
    auto& settings = scene.system<RenderSettings>();
    settings.ambientColor = {0.08f, 0.08f, 0.1f, 1.0f};
    settings.fog = true;
    settings.fogColor = {0.02f, 0.02f, 0.03f, 1.0f};
    // The front of the red box, 3.5 units from the camera, is nearer than fogStart, so fog leaves
    // it alone; the pillar, about 9 units away, is just inside the fog.
    settings.fogStart = 8.0f;
    settings.fogEnd = 25.0f;

    constexpr float length = 42.0f, width = 6.0f, height = 3.0f;
    const float midZ = 2.0f - length * 0.5f;  // the room runs from z = 2 to z = -40
    const Color wall{0.75f, 0.72f, 0.65f, 1.0f};
    auto& floor =
        AddShape(scene, "Floor", MeshShape::Plane, {width, 0, length}, {0, 0, midZ}, {0.8f, 0.8f, 0.8f, 1}, true);
    floor.texture = MakeCheckerTexture(64, 2, {0.9f, 0.9f, 0.9f, 1}, {0.45f, 0.4f, 0.35f, 1});
    floor.textureScale = 0.5f;
    // The ceiling and walls are 0.2 thick and shifted outwards by half of that, so their inner
    // faces lie on the room's bounds: a ceiling centred at y = 3.1 has its underside at 3.0, a
    // left wall centred at x = -3.1 has its face at -3.0.
    AddShape(scene, "Ceiling", MeshShape::Box, {width, 0.2f, length}, {0, height + 0.1f, midZ}, wall, true);
    AddShape(scene, "Left wall", MeshShape::Box, {0.2f, height, length}, {-width * 0.5f - 0.1f, height * 0.5f, midZ},
             wall, true);
    AddShape(scene, "Right wall", MeshShape::Box, {0.2f, height, length}, {width * 0.5f + 0.1f, height * 0.5f, midZ},
             wall, true);
    AddShape(scene, "Far wall", MeshShape::Box, {width, height, 0.2f}, {0, height * 0.5f, 2.0f - length - 0.1f}, wall,
             true);
    AddShape(scene, "Near wall", MeshShape::Box, {width, height, 0.2f}, {0, height * 0.5f, 2.1f}, wall, true);

    // The standing shapes are centred at half their height so that they rest on the floor: the 0.6
    // ball at y = 0.3, the 1.8 capsule at 0.9. The pillar is as tall as the room, so it meets the
    // ceiling too.
    AddShape(scene, "Box", MeshShape::Box, {1, 1, 1}, {0, 0.5f, -4.0f}, {0.85f, 0.2f, 0.15f, 1}, false);
    AddShape(scene, "Pillar", MeshShape::Cylinder, {0.5f, height, 0}, {-2.0f, height * 0.5f, -9.0f},
             {0.5f, 0.6f, 0.8f, 1}, false);
    AddShape(scene, "Ball", MeshShape::Sphere, {0.6f, 0.6f, 0.6f}, {1.8f, 0.3f, -6.0f}, {0.3f, 0.8f, 0.35f, 1}, false);
    AddShape(scene, "Figure", MeshShape::Capsule, {0.6f, 1.8f, 0}, {2.0f, 0.9f, -12.0f}, {0.6f, 0.55f, 0.5f, 1}, false);
    AddShape(scene, "Lamp shade", MeshShape::Sphere, {0.2f, 0.2f, 0.2f}, {1.5f, 2.5f, -3.0f}, {1.0f, 0.85f, 0.6f, 1},
             false)
        .emissive = true;

    // Shares its position with the emissive lamp shade, so that the light seems to come from it;
    // move the two together.
    AddPointLight(scene, {1.5f, 2.5f, -3.0f}, {1.0f, 0.8f, 0.55f, 1}, 1.2f, 8.0f);
    AddViewCamera(scene, {0, 1.6f, 0}, 0.0f, 12.0f);
}

void BuildBoxHouse(Scene& scene, int boxes) {
    auto& settings = scene.system<RenderSettings>();
    settings.ambientColor = {0.12f, 0.12f, 0.14f, 1.0f};
    settings.fog = true;
    settings.fogColor = {0.02f, 0.02f, 0.03f, 1.0f};
    settings.fogStart = 10.0f;
    settings.fogEnd = 40.0f;

    constexpr int perRow = 20;
    // Rounds up so that a partly filled last row still gets floor: 300 boxes give 15 rows and a
    // depth of 24.5, 301 give 16 rows. With 0 boxes there are no rows and a bare floor 2 units
    // deep remains.
    const int rows = (boxes + perRow - 1) / perRow;
    const float depth = static_cast<float>(rows) * 1.5f + 2.0f;
    auto tiles = MakeCheckerTexture(64, 4, {0.8f, 0.8f, 0.8f, 1}, {0.5f, 0.5f, 0.55f, 1});
    auto& floor = AddShape(scene, "Floor", MeshShape::Plane, {perRow * 1.2f + 2.0f, 0, depth}, {0, 0, -depth * 0.5f},
                           {1, 1, 1, 1}, true);
    floor.texture = tiles;
    floor.textureScale = 0.5f;
    const Color palette[] = {{0.8f, 0.3f, 0.2f, 1},
                             {0.3f, 0.6f, 0.8f, 1},
                             {0.7f, 0.7f, 0.6f, 1},
                             {0.4f, 0.7f, 0.3f, 1},
                             {0.6f, 0.5f, 0.4f, 1}};
    for (int i = 0; i < boxes; ++i) {
        const int row = i / perRow, column = i % perRow;
        // Heights run from 0.5 to 2.3 in steps of 0.3. The cycles of 7 heights, 5 colours and 3
        // for the texture share no factor, so a combination comes back only after 105 boxes.
        const float h = 0.5f + static_cast<float>(i % 7) * 0.3f;
        auto& box = AddShape(
            scene, "Box", MeshShape::Box, {0.8f, h, 0.8f},
            {(static_cast<float>(column) - perRow * 0.5f) * 1.2f, h * 0.5f, -1.5f - static_cast<float>(row) * 1.5f},
            palette[i % 5], true);
        if (i % 3 == 0) box.texture = tiles;
    }
    for (int i = 0; i < 4; ++i)
        AddPointLight(scene, {(static_cast<float>(i) - 1.5f) * 6.0f, 3.0f, -depth * 0.4f}, {1.0f, 0.9f, 0.7f, 1}, 1.0f,
                      12.0f);
    // Stands 3 units in front of the floor's near edge at z = 0, and at 2.5 is above the tallest
    // box.
    AddViewCamera(scene, {0, 2.5f, 3.0f}, 0.0f, 15.0f);
}

}  // namespace hh
