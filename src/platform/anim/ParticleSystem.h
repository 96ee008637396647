#pragma once

#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteShape.h"

/// A burst of coloured particles from the object's position: each flies off in a random
/// direction, falls, slows, shrinks and fades until its lifetime is over. With `playOnAwake`
/// it plays each time it is enabled (the burst leaves at its first frame, so the fields set
/// right after creating it apply); again on `Play()`. It counts as playing from then until
/// its last particle is gone. Particles move in world space: moving the object later does
/// not drag them.
class ParticleSystem final : public Renderer {
public:
    int burstCount = 24;
    float lifetimeMin = 0.45f;  ///< seconds
    float lifetimeMax = 0.8f;
    float speedMin = 1.5f;  ///< world units a second
    float speedMax = 4.5f;
    float sizeMin = 0.08f;  ///< world units
    float sizeMax = 0.18f;
    float gravity = 6.0f;  ///< world units a second², downwards
    float drag = 1.5f;     ///< fraction of the speed lost a second
    std::vector<Color> colors{Color::White()};
    SpriteShape shape = SpriteShape::Circle;
    bool playOnAwake = true;
    bool shrink = true;
    bool fade = true;
    /// Advance by real time, so it also runs at time scale 0.
    bool unscaledTime = false;

    ParticleSystem();
    void Awake() override;

    /// Starts a new burst at the object's position (any earlier particles go).
    void Play();
    void Stop() {
        particles.clear();
        pendingPlay = false;
    }
    bool IsPlaying() const { return pendingPlay || !particles.empty(); }
    std::size_t ParticleCount() const { return particles.size(); }

    void OnEnable() override;
    void MadeAhead() override;
    void OnDisable() override;
    void Update() override;
    void Render(const WorldView& view, Painter& painter) override;

private:
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 0.1f;
        float angle = 0.0f;
        float spin = 0.0f;
        Color color;
    };
    float Next(float min, float max);

    std::vector<Particle> particles;
    std::uint64_t state = 0;
    bool pendingPlay = false;
};
