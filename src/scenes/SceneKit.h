#pragma once
// Small helpers for writing scene data in C++: objects with a placement,
// meshes with a material, trigger volumes and UI elements. Every function
// creates through Objects::Create, so inside a scene or template builder the
// new objects come alive together when the builder returns.

#include <string>

#include "platform/Api.h"
#include "scenes/Meshes.h"

namespace flume::kit {

// An empty object under `parent` (a scene root when null) at a local placement.
GameObject* Node(const std::string& name, GameObject* parent, Vec3 position = Vec3(0),
                 Vec3 euler = Vec3(0), Vec3 scale = Vec3(1));
GameObject* NodeAt(const std::string& name, GameObject* parent, Vec3 position, Quat rotation,
                   Vec3 scale = Vec3(1));

// Materials of the bright low-poly look.
Material Mat(Vec4 color, const std::string& texture = {}, Vec2 textureScale = Vec2(1));
Material Mat(Vec3 color, const std::string& texture = {}, Vec2 textureScale = Vec2(1));
Material Glow(Vec3 color, float emission = 0.6f);
Material Clear(Vec4 color, const std::string& texture = {});  // transparent

MeshRenderer* AddMesh(GameObject* obj, meshes::MeshPtr mesh, const Material& material);
// A visual: an object with a mesh and a material.
GameObject* Visual(const std::string& name, GameObject* parent, meshes::MeshPtr mesh,
                   const Material& material, Vec3 position = Vec3(0), Vec3 euler = Vec3(0),
                   Vec3 scale = Vec3(1));

Collider* AddBox(GameObject* obj, Vec3 center, Vec3 size, bool trigger = true);
Collider* AddSphere(GameObject* obj, Vec3 center, float radius, bool trigger = true);
Collider* AddCapsule(GameObject* obj, Vec3 center, float radius, float height, bool trigger = true);

// UI: an element centred at (x, y) relative to its parent's centre, in canvas units.
GameObject* UIElement(const std::string& name, GameObject* parent, Vec2 center, Vec2 size);
// Anchoring (see UIRect): `obj` keeps its distance to a point of its parent
// (UI::kTopLeft, ...), or stretches with its parent, on screens of another
// shape than 9:16. Both return `obj`.
GameObject* Anchor(GameObject* obj, Vec2 at);
GameObject* Stretch(GameObject* obj);
GameObject* Cover(GameObject* obj);  // stretches keeping its shape: a backdrop picture
Image* AddImage(GameObject* obj, const std::string& sprite, Vec4 color = Vec4(1),
                bool raycastTarget = false);
Text* AddText(GameObject* obj, const std::string& text, float fontSize, Vec4 color = Vec4(1),
              TextAlign align = TextAlign::Center);
// An element with an image.
GameObject* UIImage(const std::string& name, GameObject* parent, Vec2 center, Vec2 size,
                    const std::string& sprite, Vec4 color = Vec4(1));
// An element with a text label.
GameObject* UILabel(const std::string& name, GameObject* parent, Vec2 center, Vec2 size,
                    const std::string& text, float fontSize, Vec4 color = Vec4(1),
                    TextAlign align = TextAlign::Center);
// A button: an image that takes the pointer, with an optional icon on top.
GameObject* UIButton(const std::string& name, GameObject* parent, Vec2 center, Vec2 size,
                     const std::string& sprite, const std::string& icon = {},
                     Vec4 color = Vec4(1));

// Colours from 0-255 components.
inline Vec3 Rgb(int r, int g, int b) { return Vec3(r / 255.0f, g / 255.0f, b / 255.0f); }
inline Vec4 Rgba(int r, int g, int b, int a = 255) {
  return Vec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

}  // namespace flume::kit
