/*
 * Simulates and draws a burst of short-lived particles. A burst is created in one go, either by a
 * direct call or by the first update after enabling; later updates move and age the particles and
 * drop the expired ones, and rendering derives size and alpha from age without changing any state.
 * Random values come from a generator held by each system, which must be seeded on waking before a
 * burst is made.
 */
#include "platform/anim/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/Clock.h"
#include "platform/GameObject.h"
#include "platform/render/Painter.h"
#include "platform/render/WorldView.h"

namespace {
// Particles draw from their own sequence so that how many are shown never changes the game's
// random draws.
std::uint64_t nextSeed = 0x2545F4914F6CDD1Dull;
}  // namespace

ParticleSystem::ParticleSystem() = default;

void ParticleSystem::Awake() {
    // Each system its own sequence, in the order they wake: the order they are made in, as
    // every system wakes in the build that made it (a copy built ahead wakes when taken).
    state = (nextSeed += 0x9E3779B97F4A7C15ull);
}

// Shifts and xors scramble the state, and the top 24 bits of a product become a fraction below 1,
// which a float holds exactly. A fraction of 0.5 between 1.5 and 4.5 gives 3. A zero state would
// stay zero and always yield min.
float ParticleSystem::Next(float min, float max) {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    const std::uint64_t bits = (state * 0x2545F4914F6CDD1Dull) >> 40;  // 24 bits
    return min + (max - min) * static_cast<float>(bits) / static_cast<float>(1u << 24);
}

void ParticleSystem::Play() {
    // A direct call also settles the burst waiting from OnEnable, so the next update does not
    // replace this one.
    pendingPlay = false;
    particles.clear();
    const Vec2 origin = gameObject->Position().XY();
    const int count = std::max(burstCount, 0);
    particles.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Particle p;
        const float a = Next(0.0f, 2.0f * kPi);
        const float speed = Next(speedMin, speedMax);
        p.position = origin;
        p.velocity = {std::cos(a) * speed, std::sin(a) * speed};
        // The lower bound keeps the division by lifetime in Render away from zero.
        p.lifetime = std::max(Next(lifetimeMin, lifetimeMax), 0.01f);
        p.size = Next(sizeMin, sizeMax);
        p.angle = Next(0.0f, 360.0f);
        p.spin = Next(-360.0f, 360.0f);
        // The draw is cut down to an index: with three colours, 2.4 picks index 2. The cap keeps
        // the index inside the vector.
        p.color =
            colors.empty()
                ? Color::White()
                : colors[std::min(colors.size() - 1,
                                  static_cast<std::size_t>(Next(0.0f, static_cast<float>(colors.size()))))];
        particles.push_back(p);
    }
}

// Reserves the storage early, so a later burst of no more particles than this need not allocate.
void ParticleSystem::MadeAhead() {
    particles.reserve(static_cast<std::size_t>(std::max(burstCount, 0)));
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    pendingPlay = playOnAwake;
}

void ParticleSystem::OnDisable() {
    Renderer::OnDisable();
    Stop();
}

void ParticleSystem::Update() {
    if (pendingPlay) {
        Play();
        // The new particles are not advanced in this update, so they are first drawn at the origin
        // with age 0.
        return;
    }
    if (particles.empty()) return;
    const float dt = unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    // With drag 1.5 and a step of 0.1 s, 0.85 of the velocity stays. The floor at 0 stops a long
    // step from reversing the motion.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (Particle& p : particles) {
        p.velocity.y -= gravity * dt;
        p.velocity = p.velocity * keep;
        p.position += p.velocity * dt;
        p.angle += p.spin * dt;
        p.age += dt;
    }
    particles.erase(std::remove_if(particles.begin(), particles.end(),
                                   [](const Particle& p) { return p.age >= p.lifetime; }),
                    particles.end());
}

void ParticleSystem::Render(const WorldView& view, Painter& painter) {
    const ShapeStyle style{shape, 0.5f, 0.2f};
    for (const Particle& p : particles) {
        // Halfway through its life a particle has 0.65 of its size and 0.75 of its alpha; at the
        // end, 0.3 and 0.
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        const float size = p.size * (shrink ? 1.0f - 0.7f * t : 1.0f) * view.pixelsPerUnit;
        Color c = p.color;
        if (fade) c.a *= 1.0f - t * t;
        painter.DrawShape(style, c, view.ToScreen({p.position.x, p.position.y, 0.0f}), {size, size},
                          shape == SpriteShape::Circle ? 0.0f : p.angle, 0.0f, {1.0f, 1.0f}, nullptr,
                          ShapeTurning::Free);
    }
}
