#pragma once
// The scene tree: named nodes with a local placement, an optional sprite drawable, owned by
// their parent. Destroying a node destroys its children.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/sprite.h"

namespace platform {

// Sorting layers, drawn in this order; the UI is drawn after all of them, in screen space.
inline constexpr const char* kSortingLayers[] = {"background", "tile", "fx", "overlay", "ui"};
// Index of a layer name in draw order; unknown names draw with "tile".
int SortingLayerIndex(std::string_view name);

class Node;

struct SpriteRenderer {
    const Sprite* sprite = nullptr;
    Color color = Color::White();
    std::string sortingLayer = "tile";
    int sortingOrder = 0;
    bool enabled = true;
    // Whitens the sprite toward a plain white silhouette: 0 none, 1 all white.
    float flashAmount = 0;
    // Draws the sprite centred on its node instead of at its pivot (UI images, which fill a
    // rectangle around their node's position).
    bool centred = false;
    // Non-zero: the sprite is drawn stretched to this size in world units (before the node's
    // scale, which still applies), as a UI image fills its rectangle without scaling its children.
    Vec2 drawSize;
    // The node that carries this drawable (set by Node::AddRenderer), so code that is handed a
    // drawable can reach its placement.
    Node* node = nullptr;
};

// Data of the game's own that lives and dies with a node (a sprite's depth entry). The engine
// only owns it: it is freed when the node is freed.
struct NodeData {
    virtual ~NodeData() = default;
};

class Node {
public:
    explicit Node(std::string name = {});
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Makes a node as the last child of parent, which owns it. The parent must not be null
    // (std::invalid_argument): a parentless node is made with Make and owned by the caller.
    static Node* Create(std::string name, Node* parent);
    // A parentless node owned by the caller; hand it to a tree with Adopt.
    static std::unique_ptr<Node> Make(std::string name = {});
    // Restarts the creation serials at 1 (tests and headless runs start from a clean state).
    static void ResetSerials();

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    Node* parent() const { return parent_; }
    // Moves this node (and its subtree) under a new parent, keeping its local placement.
    // With keepWorld the local placement is recomputed so the world placement is unchanged.
    // Only a node that has a parent can move this way, and only under another node that is not
    // inside its own subtree (std::invalid_argument otherwise; use Detach and Adopt for roots).
    // Moving under the current parent changes nothing.
    void SetParent(Node* newParent, bool keepWorld = false);
    // Takes ownership of a parentless node made elsewhere, as the last child. Null adopts nothing
    // and returns null; adopting the root of this node's own tree throws std::invalid_argument
    // and leaves the caller's pointer owning it.
    Node* Adopt(std::unique_ptr<Node>&& child);
    // Removes this node from its parent and hands over ownership; null for a parentless node.
    // O(1) under a parent whose children are unordered, else linear in the siblings after it.
    std::unique_ptr<Node> Detach();
    // The order of this node's children carries no meaning (the board's sprites, drawn by layer,
    // order and serial): a child leaving it takes the last child's place in one step. Children
    // keep their order otherwise.
    void SetUnorderedChildren(bool unordered) { unorderedChildren_ = unordered; }

    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Node* child(size_t i) const { return children_[i].get(); }
    // A direct child by name, or a path of names separated by '/'; the first match in child
    // order, skipping destroyed nodes. Null when nothing matches or a segment is empty.
    Node* Find(std::string_view path) const;

    Vec3 localPosition;
    Rotation localRotation;
    Vec3 localScale{1, 1, 1};

    bool activeSelf() const { return active_; }
    void SetActive(bool a) { active_ = a; }
    bool ActiveInHierarchy() const;

    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 p);
    Rotation WorldRotation() const;
    Vec3 WorldScale() const;
    // Local point of this node to world space (scale, then rotation, then translation, up the tree).
    Vec3 LocalToWorld(Vec3 p) const;
    // The inverse of LocalToWorld (a zero scale axis maps to 0).
    Vec3 WorldToLocal(Vec3 p) const;

    // Destruction is deferred: the node is marked and made inactive now, and removed from its
    // parent (with all its children) when the frame ends (Stage::FlushDestroyed). Safe to call twice.
    // Its children are marked destroyed at once too; a child moved elsewhere before the frame ends
    // stays destroyed and is freed from where it then is.
    void Destroy();
    bool destroyed() const { return destroyed_; }

    // The optional sprite drawable of this node.
    SpriteRenderer* renderer() const { return renderer_.get(); }
    SpriteRenderer& AddRenderer();  // the existing one when there is one
    void RemoveRenderer() { renderer_.reset(); }

    // Game data attached to this node; freed with it.
    std::unique_ptr<NodeData> data;

    // Creation order, process-wide; breaks ties when drawing.
    uint64_t serial() const { return serial_; }

    // Removes destroyed descendants (each with its whole subtree); returns how many nodes were
    // freed. The node it is called on is never freed by it.
    size_t SweepDestroyed();

private:
    std::string name_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::unique_ptr<SpriteRenderer> renderer_;
    // Index of this node in its parent's children_.
    size_t index_ = 0;
    bool active_ = true;
    bool destroyed_ = false;
    bool unorderedChildren_ = false;
    uint64_t serial_;
};

// The orthographic camera: orthographicSize is half the view height in world units.
struct Camera {
    float orthographicSize = 142;
    Vec3 position;
    Color background{0, 0, 0, 1};
    int pixelWidth = 480;   // the screen, in pixels
    int pixelHeight = 852;
    float Aspect() const { return pixelHeight > 0 ? float(pixelWidth) / float(pixelHeight) : 1.f; }
    float ViewHeight() const { return orthographicSize * 2; }
    float ViewWidth() const { return ViewHeight() * Aspect(); }
    // Screen pixels per world unit: the view height fills the screen height.
    float PixelsPerUnit() const {
        return orthographicSize > 0 ? float(pixelHeight) / ViewHeight() : 0.f;
    }
    // World point to screen pixel (origin top-left, y down); the camera's x and y are the centre
    // of the screen.
    Vec2 WorldToScreen(Vec3 p) const;
    Vec3 ScreenToWorld(Vec2 p) const;  // z is 0
};

// Everything that is drawn: the active scene's tree, a tree that survives scene changes, and
// the camera.
class Stage {
public:
    Stage();
    Node& sceneRoot() { return *scene_; }
    Node& persistentRoot() { return *persistent_; }
    const Node& sceneRoot() const { return *scene_; }
    const Node& persistentRoot() const { return *persistent_; }
    // Throws the active scene's tree away and starts an empty one.
    void ResetScene();
    // Frees nodes destroyed during the frame. A destroyed root is replaced by an empty one.
    void FlushDestroyed();
    Camera camera;

    // One visible sprite, in draw order (layer, order, creation).
    struct DrawItem {
        const Node* node;
        const SpriteRenderer* renderer;
        Vec3 position;      // world position of the pivot
        Rotation rotation;  // world rotation
        Vec3 scale;         // world scale
        int layer;
    };
    // Every active, enabled sprite of both trees, sorted for drawing.
    std::vector<DrawItem> CollectDrawList() const;

private:
    std::unique_ptr<Node> scene_;
    std::unique_ptr<Node> persistent_;
};

}  // namespace platform
