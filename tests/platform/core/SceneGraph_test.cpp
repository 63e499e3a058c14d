/*
 * Builds small scenes and checks what ties them together: parent chains and world placement,
 * lookups, change listeners, named fields and copies of object trees. Linker carries fields of
 * many kinds plus two handlers; its values double as marks that show which component a search
 * returned or where a copied reference points. Searches by type and tag follow the creation order
 * of the objects, whatever happened to them since. Destroy takes effect at the end of a frame, so
 * a frame is run before its results are checked, whereas hiding, retagging and moving to the
 * persistent scene show at once.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/FieldTable.h"
#include "platform/core/Layers.h"
#include "support/EngineFixture.h"

namespace hh::test {

class Linker : public Component {
    HH_COMPONENT(Linker)
public:
    float speed = 0.0f;
    int count = 0;
    bool flag = false;
    std::string text;
    Vector3 offset{0.0f};
    Ref<GameObject> target;
    Ref<Linker> partner;
    Ref<Transform> anchor;
    std::vector<Ref<GameObject>> list;
    LayerMask mask = 0;
    int calls = 0;
    int lastArgument = 0;
    void Poke() { ++calls; }
    void PokeWith(int v) { lastArgument = v; }
};
// The strings are the names that type.field and callHandler look up; the rest follows from the
// member's own type, as with targetType "Linker" for partner and takesInt for PokeWith.
HH_REGISTER_COMPONENT(Linker, [](auto& t) {
    t.field("speed", &Linker::speed);
    t.field("count", &Linker::count);
    t.field("flag", &Linker::flag);
    t.field("text", &Linker::text);
    t.field("offset", &Linker::offset);
    t.field("target", &Linker::target);
    t.field("partner", &Linker::partner);
    t.field("anchor", &Linker::anchor);
    t.field("list", &Linker::list);
    t.field("mask", &Linker::mask);
    t.handler("Poke", &Linker::Poke);
    t.handler("PokeWith", &Linker::PokeWith);
})

class FastLinker : public Linker {
    // Adds nothing of its own; it lets a search for Linker show that it also returns derived
    // components.
    HH_COMPONENT(FastLinker)
};
HH_REGISTER_COMPONENT(FastLinker, [](auto&) {})

class SceneGraphTest : public EngineFixture {};

// Components are kept in a register by type; what it finds must be what a walk over the
// objects in creation order finds, whatever was added, hidden, destroyed or moved since.
TEST_F(SceneGraphTest, ComponentsAreFoundInObjectOrderAsTheyComeGoAndMoveBetweenScenes) {
    Scene& s = loadScene([](Scene& s) {
        s.createObject("a").addComponent<Linker>().count = 1;
        s.createObject("b").addComponent<FastLinker>().count = 2;
        s.createObject("c");
    });
    // Uses count as each component's mark, so a plain list of numbers shows both which were found
    // and in what order.
    auto counts = [](const Scene& in, bool includeInactive) {
        std::vector<int> out;
        for (const Linker* l : in.findComponents<Linker>(includeInactive)) out.push_back(l->count);
        return out;
    };
    GameObject& a = *s.find("a");
    GameObject& b = *s.find("b");
    GameObject& c = *s.find("c");
    EXPECT_EQ(counts(s, false), (std::vector{1, 2}));
    c.addComponent<Linker>().count = 5;
    // Now a holds two components; the new one is made last but belongs to the oldest object, so 3
    // comes ahead of b's 2.
    a.addComponent<FastLinker>().count = 3;
    EXPECT_EQ(counts(s, false), (std::vector{1, 3, 2, 5})) << "an older object's components come first";
    EXPECT_EQ(s.findComponents<FastLinker>().size(), 2u);
    b.setActive(false);
    EXPECT_EQ(counts(s, false), (std::vector{1, 3, 5}));
    EXPECT_EQ(counts(s, true), (std::vector{1, 3, 2, 5}));
    // getComponent returns the first match, the one marked 1; a keeps its FastLinker, which still
    // counts as a Linker.
    Destroy(*a.getComponent<Linker>());
    runFrames(1);
    EXPECT_EQ(counts(s, true), (std::vector{3, 2, 5}));
    EXPECT_EQ(s.findComponent<Linker>()->count, 3);
    engine->dontDestroyOnLoad(c);
    // Moved without a frame in between: 5 leaves this scene's results at once and shows up in the
    // persistent scene's.
    EXPECT_EQ(counts(s, true), (std::vector{3, 2}));
    EXPECT_EQ(counts(engine->persistentScene(), true), (std::vector{5}));
    Destroy(a);
    runFrames(1);
    // The object b is still hidden, so its 2 is found just because inactive objects are asked for.
    EXPECT_EQ(counts(s, true), (std::vector{2}));
}

// Counts what it is told.
struct CountingListener final : TransformListener {
    int told = 0;
    void transformChanged() override { ++told; }
};

TEST_F(SceneGraphTest, AListenerHearsItsTransformItsAncestorsAndANewParentsLineOnly) {
    GameObject *house = nullptr, *room = nullptr, *lamp = nullptr, *bulb = nullptr, *street = nullptr;
    loadScene([&](Scene& s) {
        house = &s.createObject("House");
        room = &s.createObject("Room", house);
        lamp = &s.createObject("Lamp", room);
        bulb = &s.createObject("Bulb", lamp);
        street = &s.createObject("Street");
    });
    CountingListener listener;
    lamp->transform().addListener(listener);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool heard;
    };
    // The order of the cases matters, since each works on the tree the last one left. Lamp hangs
    // under Room and House until "a new parent" moves it to Street; a Street move, unheard before,
    // is then heard, and moves of Room and House no longer count.
    const Case cases[] = {
        {"its own move",
         [&] {
             lamp->transform().setLocalPosition({1, 0, 0});
         },
         true},
        {"a grandparent's turn", [&] { house->transform().setRotation(YawRotation(30)); }, true},
        {"its parent's scale",
         [&] {
             room->transform().setLocalScale({2, 2, 2});
         },
         true},
        {"a child's move",
         [&] {
             bulb->transform().setLocalPosition({0, 1, 0});
         },
         false},
        {"an unrelated object",
         [&] {
             street->transform().translate({1, 0, 0});
         },
         false},
        {"a new parent", [&] { lamp->transform().setParent(&street->transform()); }, true},
        {"the new parent's move",
         [&] {
             street->transform().translate({0, 0, 1});
         },
         true},
        {"the old parent's move",
         [&] {
             room->transform().translate({0, 0, 1});
         },
         false},
        {"the old grandparent's move",
         [&] {
             house->transform().translate({0, 0, 1});
         },
         false},
    };
    for (const Case& c : cases) {
        listener.told = 0;
        c.change();
        // Asks whether the listener was told, not how often, so a change may notify more than
        // once.
        EXPECT_EQ(listener.told > 0, c.heard) << c.what;
    }
    // The listener is a local and dies before the scene does, so it must be taken off the
    // transform first.
    lamp->transform().removeListener(listener);
    listener.told = 0;
    lamp->transform().translate({1, 0, 0});
    street->transform().translate({1, 0, 0});
    EXPECT_EQ(listener.told, 0) << "removed";
}

TEST_F(SceneGraphTest, WorldPlacementFollowsTheParentChain) {
    Scene& s = loadScene([](Scene&) {});
    auto& body = s.createObject("body");
    auto& head = s.createObject("head", &body);
    body.transform().setPosition({1, 0, 0});
    body.transform().setRotation(YawRotation(90.0f));     // now facing +x
    head.transform().setLocalPosition({0, 1.6f, -1.0f});  // one metre in front, at eye height
    // Forward is local -z, so the 90 degree yaw turns the offset (0, 1.6, -1) into (1, 1.6, 0);
    // adding the body's (1, 0, 0) gives (2, 1.6, 0).
    EXPECT_NEAR(glm::distance(head.transform().position(), Vector3(2, 1.6f, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(head.transform().forward(), Vector3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(YawOf(head.transform().rotation()), 90.0f, 1e-3f);

    // Re-parenting keeps the world placement by default.
    auto& hand = s.createObject("hand");
    hand.transform().setPosition({5, 5, 5});
    ASSERT_TRUE(hand.transform().setParent(&head.transform()));
    EXPECT_NEAR(glm::distance(hand.transform().position(), Vector3(5, 5, 5)), 0.0f, 1e-4f);
    // The hand is below the head and the head below the body, so this would close a loop;
    // setParent refuses with false.
    EXPECT_FALSE(body.transform().setParent(&hand.transform())) << "no cycles";
    EXPECT_EQ(head.transform().child(0), &hand.transform());
    EXPECT_EQ(head.transform().child(1), nullptr);
}

TEST_F(SceneGraphTest, FindingByNameTagPathAndComponent) {
    Scene& s = loadScene([](Scene& s) {
        auto& player = s.createObject("Player");
        player.setTag("Player");
        auto& cam = s.createObject("Camera", &player);
        cam.addComponent<Linker>().count = 7;
        auto& hidden = s.createObject("Hidden");
        hidden.setActive(false);
        hidden.addComponent<Linker>();
    });
    EXPECT_EQ(s.find("Camera")->name(), "Camera");
    EXPECT_EQ(s.find("Player/Camera"), s.find("Camera"));
    EXPECT_EQ(s.find("Hidden"), nullptr) << "hidden objects are not found by name";
    EXPECT_EQ(s.findWithTag("Player")->name(), "Player");
    GameObject& player = *s.find("Player");
    EXPECT_EQ(player.getComponentInChildren<Linker>()->count, 7);
    // The search upwards begins with the object itself: Camera holds the component and Player, its
    // parent, has none.
    EXPECT_EQ(s.find("Camera")->getComponentInParent<Linker>()->count, 7);
    EXPECT_EQ(player.getComponent<Linker>(), nullptr);
    // Camera's component alone; the one on Hidden is added when inactive objects are asked for.
    EXPECT_EQ(s.findComponents<Linker>().size(), 1u);
    EXPECT_EQ(s.findComponents<Linker>(true).size(), 2u);
}

TEST_F(SceneGraphTest, TaggedObjectsAreFoundInCreationOrderAsTheyAreRetaggedHiddenAndMoved) {
    Scene& s = loadScene([](Scene& s) {
        for (const char* name : {"first", "second", "third"}) s.createObject(name).setTag("Lamp");
    });
    auto names = [](const Scene& in) {
        std::vector<std::string> out;
        for (const GameObject* o : in.findAllWithTag("Lamp")) out.push_back(o->name());
        return out;
    };
    GameObject& first = *s.find("first");
    GameObject& second = *s.find("second");
    EXPECT_EQ(names(s), (std::vector<std::string>{"first", "second", "third"}));
    first.setTag("Broken");
    EXPECT_EQ(s.findWithTag("Lamp"), &second);
    EXPECT_EQ(s.findWithTag("Broken"), &first);
    first.setTag("Lamp");
    // Had retagging put it at the back of the list, second would be found here instead.
    EXPECT_EQ(s.findWithTag("Lamp"), &first) << "retagged back, it is found in its creation place";
    first.setActive(false);
    EXPECT_EQ(s.findWithTag("Lamp"), &second);
    first.setActive(true);
    s.createObject("fourth").setTag("Lamp");
    Destroy(second);
    runFrames(1);
    // Hiding and showing first hasn't cost it its place, and fourth comes last as the newest
    // object.
    EXPECT_EQ(names(s), (std::vector<std::string>{"first", "third", "fourth"}));
    engine->dontDestroyOnLoad(first);
    EXPECT_EQ(names(s), (std::vector<std::string>{"third", "fourth"}));
    EXPECT_EQ(names(engine->persistentScene()), (std::vector<std::string>{"first"}));
    EXPECT_EQ(s.findWithTag("Nothing"), nullptr);
}

TEST_F(SceneGraphTest, FieldsAreReadAndWrittenByName) {
    Scene& s = loadScene([](Scene&) {});
    auto& a = s.createObject("a");
    auto& linker = a.addComponent<Linker>();
    const ComponentType& type = linker.type();
    EXPECT_EQ(type.name, "Linker");
    EXPECT_EQ(ComponentRegistry::find("Linker"), &type);

    EXPECT_TRUE(type.field("speed")->set(linker, FieldValue(4.2f)));
    EXPECT_TRUE(type.field("speed")->set(linker, FieldValue(3))) << "a whole number fits a float";
    EXPECT_FLOAT_EQ(linker.speed, 3.0f);
    EXPECT_FALSE(type.field("count")->set(linker, FieldValue(std::string("x")))) << "wrong kind refused";
    EXPECT_EQ(type.field("count")->kind, FieldKind::Int);
    EXPECT_EQ(FormatFieldValue(type.field("flag")->get(linker)), "false");

    // Reference fields resolve a scene object to what they hold.
    auto& b = s.createObject("b");
    auto& other = b.addComponent<Linker>();
    const FieldInfo* partner = type.field("partner");
    EXPECT_EQ(partner->targetType, "Linker");
    // Goes from an object to the component of the field's type that it carries, so b gives its
    // Linker and not itself.
    EXPECT_EQ(partner->resolve(b), &other);
    EXPECT_EQ(partner->resolve(a), &linker);
    EXPECT_TRUE(partner->set(linker, FieldValue(ObjectRef(partner->resolve(b)))));
    EXPECT_EQ(linker.partner.get(), &other);
    // A component field wants the component already resolved and turns down the bare object,
    // whereas the Transform field below takes an object and stores its transform.
    EXPECT_FALSE(partner->set(linker, FieldValue(ObjectRef(&b)))) << "an object is not a Linker";
    EXPECT_TRUE(type.field("anchor")->set(linker, FieldValue(ObjectRef(&b))));
    EXPECT_EQ(linker.anchor.get(), &b.transform());
    EXPECT_EQ(FormatFieldValue(type.field("anchor")->get(linker)), "b");

    // Handlers by name, with and without an argument.
    EXPECT_TRUE(linker.callHandler("Poke"));
    EXPECT_TRUE(linker.callHandler("PokeWith", 12));
    EXPECT_FALSE(linker.callHandler("Nope"));
    EXPECT_EQ(linker.calls, 1);
    EXPECT_EQ(linker.lastArgument, 12);
    EXPECT_TRUE(type.handler("PokeWith")->takesInt);
}

TEST_F(SceneGraphTest, AMaskFieldKeepsAllThirtyTwoBitsThroughItsIntForm) {
    Scene& s = loadScene([](Scene&) {});
    auto& linker = s.createObject("a").addComponent<Linker>();
    const FieldInfo* field = ComponentRegistry::find("Linker")->field("mask");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->kind, FieldKind::Int);
    for (const LayerMask bits : {0u, 1u, 0x80000000u, 0xFFFFFFFFu, 0xDEADBEEFu}) {
        linker.mask = bits;
        const FieldValue read = field->get(linker);
        // Cleared so that the bits can come back only through set.
        linker.mask = 0;
        EXPECT_TRUE(field->set(linker, read));
        EXPECT_EQ(linker.mask, bits);
    }
    // In two's complement -1 has all its bits set, so as a mask it is 0xFFFFFFFF.
    EXPECT_TRUE(field->set(linker, FieldValue(-1)));
    EXPECT_EQ(linker.mask, Layers::kAll);
    EXPECT_FALSE(field->set(linker, FieldValue(1.5f))) << "not a mask";
}

TEST_F(SceneGraphTest, ACopyKeepsFieldValuesAndPointsInsideReferencesAtTheCopy) {
    Scene& s = loadScene([](Scene&) {});
    auto& outside = s.createObject("outside");
    auto& root = s.createObject("template");
    auto& child = s.createObject("child", &root);
    child.transform().setLocalPosition({0, 2, 0});
    auto& l = root.addComponent<Linker>();
    l.speed = 2.5f;
    l.target = &child;
    l.partner = &child.addComponent<Linker>();
    // One reference out of the tree and one into it, so the copy has to treat the two entries
    // differently.
    l.list = {&outside, &child};
    // Moves the template after its child was placed, which puts the child at (3, 2, 0) in the
    // world while its local offset stays (0, 2, 0).
    root.transform().setPosition({3, 0, 0});

    GameObject& copy = s.instantiate(root);
    auto* cl = copy.getComponent<Linker>();
    ASSERT_NE(cl, nullptr);
    GameObject* copiedChild = copy.findChild("child");
    ASSERT_NE(copiedChild, nullptr);
    EXPECT_NE(copiedChild, &child);
    EXPECT_FLOAT_EQ(cl->speed, 2.5f);
    EXPECT_EQ(cl->target.get(), copiedChild);
    EXPECT_EQ(cl->partner.get(), copiedChild->getComponent<Linker>());
    EXPECT_EQ(cl->list[0].get(), &outside) << "references outside the copied tree stay";
    EXPECT_EQ(cl->list[1].get(), copiedChild);
    EXPECT_NEAR(copiedChild->transform().position().y, 2.0f, 1e-5f);
    EXPECT_NEAR(copy.transform().position().x, 3.0f, 1e-5f);
}

TEST_F(SceneGraphTest, ReferencesToDestroyedObjectsReadEmpty) {
    Scene& s = loadScene([](Scene&) {});
    auto& a = s.createObject("a");
    // The reference sits on a separate object that outlives a, so l can still be read after the
    // destruction.
    auto& l = s.createObject("holder").addComponent<Linker>();
    l.target = &a;
    auto& child = s.createObject("child", &a);
    Ref<GameObject> childRef(&child);
    Destroy(a);
    runFrames(1);
    EXPECT_FALSE(l.target);
    EXPECT_FALSE(childRef) << "children go with their parent";
    // Of the three objects only holder is left.
    EXPECT_EQ(s.objects().size(), 1u);
}

}  // namespace hh::test
