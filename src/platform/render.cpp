/*
 * Keeps the state behind particle bursts, beams, floating texts, animator flags and texture ids.
 * Floating texts share a ring: Emit writes at next_ and advances it, Update ages the live entries
 * and retires them at the end of their lifetime. Animator flags and texture names are found by
 * linear search and added when first set or asked for.
 */
#include "platform/render.h"

#include <algorithm>
#include <cstring>

#include "platform/scene.h"

void ParticleBurst::OnEnable() {
  start_time_ = scene().time().time;
  // Cosmetic only: vary the pattern per start without touching the game's random sequence.
  seed_ = seed_ * 747796405u + 2891336453u + uint32_t(scene().time().frameCount);
}

void Beam::SetParticles(const Particle* from, int count) {
  // A count of 100 keeps 64 and a negative one keeps none. Older particles stay in storage past
  // the new count, so readers must stop at particleCount().
  particle_count_ = std::clamp(count, 0, kMaxParticles);
  std::copy(from, from + particle_count_, particles_.begin());
}

void FloatingText::Emit(std::string_view text, Vec3 position, Color color) {
  Emit(text, position, color, defaultSize);
}

void FloatingText::SetCapacity(int n) {
  capacity_ = std::clamp(n, 1, kCapacity);
  for (int i = capacity_; i < kCapacity; i++) entries_[size_t(i)].live = false;
  // Shrinking to 10 with next_ at 25 continues at slot 5; last_ is forgotten if its entry fell
  // outside the ring.
  next_ %= capacity_;
  if (last_ >= capacity_) last_ = -1;
}

void FloatingText::Emit(std::string_view text, Vec3 position, Color color, float start_size) {
  if (takeover > 0.f) {
    for (int i = 0; i < capacity_; i++) {
      Entry& near = entries_[size_t(i)];
      Vec3 d = near.position - position;
      // Compares squared distances: with takeover 0.5, a number 0.3 away is retired, since 0.09 is
      // at most 0.25.
      if (near.live && glm::dot(d, d) <= takeover * takeover) near.live = false;
    }
  }
  // The ring is in emission order: the entry at next_ is the oldest, given way when full.
  Entry& e = entries_[size_t(next_)];
  size_t n = std::min(text.size(), size_t(kMaxChars));
  std::memcpy(e.text.data(), text.data(), n);
  // lastText reads up to this terminator, which fits because text holds kMaxChars + 1 characters.
  e.text[n] = '\0';
  e.position = position;
  e.color = color;
  e.size = start_size;
  e.age = 0.f;
  e.serial = ++emitted_;
  e.live = true;
  last_ = next_;
  next_ = (next_ + 1) % capacity_;
}

void FloatingText::Update() {
  float dt = scene().time().deltaTime;
  for (int i = 0; i < capacity_; i++) {
    Entry& e = entries_[size_t(i)];
    if (!e.live) continue;
    e.age += dt;
    if (e.age >= lifetime) e.live = false;
  }
}

int FloatingText::liveCount() const {
  return int(std::count_if(entries_.begin(), entries_.begin() + capacity_,
                           [](const Entry& e) { return e.live; }));
}

std::string_view FloatingText::lastText() const {
  // The text is still returned after its number has expired, until the slot is reused.
  return last_ < 0 ? std::string_view() : std::string_view(entries_[last_].text.data());
}

void Animator::SetBool(std::string_view name, bool value) {
  for (auto& [key, v] : bools_) {
    if (key == name) {
      v = value;
      return;
    }
  }
  bools_.emplace_back(std::string(name), value);
}

bool Animator::GetBool(std::string_view name) const {
  for (const auto& [key, v] : bools_) {
    if (key == name) return v;
  }
  return false;
}

TextureId TextureRegistry::Id(std::string_view name) {
  if (name.empty()) return kNoTexture;
  // Slot 0 holds the empty name that stands for kNoTexture, so the search starts at 1.
  for (size_t i = 1; i < names_.size(); i++) {
    if (names_[i] == name) return TextureId(i);
  }
  names_.emplace_back(name);
  return TextureId(names_.size() - 1);
}

std::string_view TextureRegistry::Name(TextureId id) const {
  return id < names_.size() ? std::string_view(names_[id]) : std::string_view();
}
