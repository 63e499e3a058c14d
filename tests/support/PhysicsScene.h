/*
 * Each helper creates a named object, positions it and adds its collider; the box gets no
 * RigidBody, so a caller that wants one adds it to the returned object.
 */
#pragma once
// Small helpers that put physics objects into a scene built in code.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace hh::test {

// The size is the full extent, centred on the position: a floor at y -0.5 with height 1 has its
// top at y 0.
inline GameObject& AddBox(Scene& s, const std::string& name, Vector3 position, Vector3 size, bool trigger = false,
                          int layer = 0) {
    GameObject& go = s.createObject(name);
    go.transform().setPosition(position);
    go.setLayer(layer);
    auto& box = go.addComponent<BoxCollider>();
    box.setSize(size);
    box.isTrigger = trigger;
    return go;
}

// Returns the body, not the object, so a test can go on to set its fields.
inline RigidBody& AddSphereBody(Scene& s, const std::string& name, Vector3 position, float radius, float mass = 1.0f) {
    GameObject& go = s.createObject(name);
    go.transform().setPosition(position);
    go.addComponent<SphereCollider>().setRadius(radius);
    auto& body = go.addComponent<RigidBody>();
    body.mass = mass;
    return body;
}

}  // namespace hh::test
