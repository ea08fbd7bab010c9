/*
 * Builds scene objects from plain values: placed nodes, materials, mesh visuals, trigger volumes
 * and UI elements. The helpers stack on one another: Node turns Euler angles into a rotation for
 * NodeAt, which creates the object, and Visual, UIElement, UIImage, UILabel and UIButton add
 * components to what Node returns. Nothing is kept between calls; each helper returns the object
 * or component it made or changed, so that callers can go on adjusting it or nest the calls.
 */
#include "scenes/SceneKit.h"

namespace flume::kit {

GameObject* Node(const std::string& name, GameObject* parent, Vec3 position, Vec3 euler,
                 Vec3 scale) {
  return NodeAt(name, parent, position, EulerToQuat(euler), scale);
}

// The placement is written as local values under the given parent, so the object moves, turns and
// scales with it.
GameObject* NodeAt(const std::string& name, GameObject* parent, Vec3 position, Quat rotation,
                   Vec3 scale) {
  GameObject* o = Objects::Create(name, parent);
  o->transform().SetLocalPosition(position);
  o->transform().SetLocalRotation(rotation);
  o->transform().SetLocalScale(scale);
  return o;
}

Material Mat(Vec4 color, const std::string& texture, Vec2 textureScale) {
  Material m;
  m.color = color;
  m.texture = texture;
  m.textureScale = textureScale;
  // An alpha below 1 alone makes a material transparent: Rgba(225, 245, 255, 215) has alpha 0.84
  // and blends, while 255 gives exactly 1 and stays opaque.
  m.transparent = color.w < 1;
  return m;
}

Material Mat(Vec3 color, const std::string& texture, Vec2 textureScale) {
  return Mat(Vec4(color, 1), texture, textureScale);
}

Material Glow(Vec3 color, float emission) {
  Material m = Mat(color);
  m.emission = emission;
  return m;
}

Material Clear(Vec4 color, const std::string& texture) {
  Material m = Mat(color, texture);
  // Set whatever the alpha, since Mat would leave a colour of alpha 1 opaque even when it is meant
  // to blend.
  m.transparent = true;
  return m;
}

MeshRenderer* AddMesh(GameObject* obj, meshes::MeshPtr mesh, const Material& material) {
  auto* r = obj->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  // The list is replaced, so the renderer ends up with this one material.
  r->materials = {material};
  return r;
}

GameObject* Visual(const std::string& name, GameObject* parent, meshes::MeshPtr mesh,
                   const Material& material, Vec3 position, Vec3 euler, Vec3 scale) {
  GameObject* o = Node(name, parent, position, euler, scale);
  AddMesh(o, std::move(mesh), material);
  return o;
}

Collider* AddBox(GameObject* obj, Vec3 center, Vec3 size, bool trigger) {
  auto* c = obj->AddComponent<Collider>();
  c->shape = VolumeShape::Box;
  c->center = center;
  c->size = size;
  c->isTrigger = trigger;
  return c;
}

Collider* AddSphere(GameObject* obj, Vec3 center, float radius, bool trigger) {
  auto* c = obj->AddComponent<Collider>();
  c->shape = VolumeShape::Sphere;
  c->center = center;
  c->radius = radius;
  c->isTrigger = trigger;
  return c;
}

Collider* AddCapsule(GameObject* obj, Vec3 center, float radius, float height, bool trigger) {
  auto* c = obj->AddComponent<Collider>();
  c->shape = VolumeShape::Capsule;
  c->center = center;
  c->radius = radius;
  c->height = height;
  c->isTrigger = trigger;
  return c;
}

GameObject* UIElement(const std::string& name, GameObject* parent, Vec2 center, Vec2 size) {
  GameObject* o = Node(name, parent, Vec3(center, 0));
  // Anchor, Stretch and Cover look up this UIRect, so they have to be given an object that carries
  // one, as everything made through UIElement does.
  o->AddComponent<UIRect>()->size = size;
  return o;
}

GameObject* Anchor(GameObject* obj, Vec2 at) {
  obj->GetComponent<UIRect>()->AnchorTo(at);
  return obj;
}

GameObject* Stretch(GameObject* obj) {
  obj->GetComponent<UIRect>()->Stretch();
  return obj;
}

GameObject* Cover(GameObject* obj) {
  obj->GetComponent<UIRect>()->Cover();
  return obj;
}

Image* AddImage(GameObject* obj, const std::string& sprite, Vec4 color, bool raycastTarget) {
  auto* img = obj->AddComponent<Image>();
  img->sprite = sprite;
  img->color = color;
  img->raycastTarget = raycastTarget;
  return img;
}

Text* AddText(GameObject* obj, const std::string& text, float fontSize, Vec4 color,
              TextAlign align) {
  auto* t = obj->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->align = align;
  return t;
}

GameObject* UIImage(const std::string& name, GameObject* parent, Vec2 center, Vec2 size,
                    const std::string& sprite, Vec4 color) {
  GameObject* o = UIElement(name, parent, center, size);
  AddImage(o, sprite, color);
  return o;
}

GameObject* UILabel(const std::string& name, GameObject* parent, Vec2 center, Vec2 size,
                    const std::string& text, float fontSize, Vec4 color, TextAlign align) {
  GameObject* o = UIElement(name, parent, center, size);
  AddText(o, text, fontSize, color, align);
  return o;
}

GameObject* UIButton(const std::string& name, GameObject* parent, Vec2 center, Vec2 size,
                     const std::string& sprite, const std::string& icon, Vec4 color) {
  GameObject* o = UIElement(name, parent, center, size);
  // The button's picture has to be a raycast target, which AddImage leaves off by default, to take
  // the pointer.
  AddImage(o, sprite, color, true);
  o->AddComponent<Button>();
  // The icon is centred at 62% of the button's size, so a 100 by 50 button gets one of 62 by 31.
  // It keeps the default of not being a raycast target, which leaves the pointer to the button's
  // own image.
  if (!icon.empty()) UIImage("Icon", o, Vec2(0), size * 0.62f, icon);
  return o;
}

}  // namespace flume::kit
