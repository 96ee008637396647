#pragma once

#include <cstddef>
#include <vector>

#include "platform/Math.h"

class b2Body;
class Collider2D;
class GameObject;
class PhysicsWorld;
class Rigidbody2D;

/// The physics side of one scene object, inside the physics layer: its Box2D body, the
/// colliders whose fixtures hang on it, its rigid body if it has one, and what the layer last
/// knew of the object's transform. Made by the object's first physics component and released
/// with its last one.
class PhysicsBody {
public:
    PhysicsBody(PhysicsWorld& world, GameObject& object);
    /// An unbound body, waiting for `Bind`.
    explicit PhysicsBody(PhysicsWorld& world) : world(&world) { colliders.reserve(kCollidersReserved); }
    ~PhysicsBody();
    PhysicsBody(const PhysicsBody&) = delete;
    PhysicsBody& operator=(const PhysicsBody&) = delete;

    /// Makes the body new again for `object` (a new Box2D body, nothing attached); the world
    /// reuses released bodies this way.
    void Bind(GameObject& object);
    /// Gives up the Box2D body and every component; the body waits to be bound again.
    void Unbind();

    GameObject& Object() const { return *object; }
    PhysicsWorld& World() const { return *world; }
    b2Body& Body() const { return *body; }
    Rigidbody2D* GetRigidbody() const { return rigidbody; }
    bool InWorld() const { return inWorld; }
    /// Index in the world's list of bodies in the world.
    std::size_t liveIndex = 0;

    /// Cuts the components loose when the world goes before them.
    void DetachComponents();
    void AttachRigidbody(Rigidbody2D& rb);
    void DetachRigidbody(Rigidbody2D& rb);
    void AttachCollider(Collider2D& c);
    /// Releases this body (to the world's spares) when it was the last component.
    void DetachCollider(Collider2D& c);
    /// Brings fixtures and the body's place in the world in line with the components'
    /// enabled state and the object's activity. Called from their enable and disable hooks.
    void Refresh();
    /// Applies the rigid body's definition (type, mass, drag...) to the Box2D body.
    void ApplyDef();
    void MarkShapesDirty() { shapesDirty = true; }
    /// Before a step: takes over code moves, scale and size changes. Returns false when the
    /// object was destroyed and the body left the world.
    bool SyncFromObject(float dt);
    /// After a step: the body's position (and rotation) to the object.
    void WriteBack();
    /// Stops a velocity the layer gave a kinematic body to reach a position set by code.
    void ForgetDrive() { driven = false; }
    /// Before a step, after the sync: where the body starts the step.
    void NoteStepStart();
    /// Drawing only: places a moving object that nothing moved since the last step `fraction`
    /// of the way from where it started that step to where it ended it, so frames drawn
    /// between steps show the motion; UndoDrawingPose puts it back exactly, as if untouched.
    void PoseForDrawing(float fraction);
    void UndoDrawingPose();

private:
    void CreateFixture(Collider2D& c);
    void DestroyFixture(Collider2D& c);
    void EnterWorld();
    void LeaveWorld();
    void RebuildShapes(Vec3 worldScale);
    void UpdateMass();
    bool WantsWorld() const;
    /// Hands the object's layer to the fixtures, where the contact filter reads it.
    void ApplyLayer();

    static constexpr std::size_t kCollidersReserved = 2;  // most objects have one
    PhysicsWorld* world;
    GameObject* object = nullptr;
    b2Body* body = nullptr;
    Rigidbody2D* rigidbody = nullptr;
    std::vector<Collider2D*> colliders;
    bool inWorld = false;
    bool shapesDirty = true;
    bool driven = false;  // kinematic velocity set by the layer for a code move
    unsigned seenVersion = 0;
    int filterLayer = 0;  // the object's layer as the fixtures know it
    Vec2 syncedPos;
    float syncedAngle = 0.0f;  // radians
    Vec3 syncedScale{1.0f, 1.0f, 1.0f};
    // Drawing between steps: the last step's start and whether it moved the object.
    Vec2 stepStart;
    bool stepMoved = false;
    bool posed = false;
    bool seenBeforePose = false;  // nothing had changed the object since the step
    Vec3 posedFrom;
};

/// The contact filter's code for a layer: the layer itself, or kAnyLayer for one outside
/// 0..31, which touches every layer.
constexpr unsigned short kAnyLayer = 0xFFFF;
unsigned short LayerCode(int layer);

/// A value that changes whenever the transform of the object or of one of its parents
/// changes.
unsigned HierarchyVersion(const GameObject& object);
