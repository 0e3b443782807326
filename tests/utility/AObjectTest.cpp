// Runtime classes: the AObject root and chains through derived classes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/utility/AObject.h>

namespace {

// Written out by hand, as the documented pattern shows.
class Shape : public AObject {
public:
    // A static function cannot be virtual, so each class declares its own and the virtual
    // getRuntimeClass forwards to it for calls made on an object.
    static const ARuntimeClass* s_GetARunTimeClass() noexcept;
    const ARuntimeClass* getRuntimeClass() const override { return s_GetARunTimeClass(); }
};
const ARuntimeClass* Shape::s_GetARunTimeClass() noexcept {
    // A local static is built on the first call and keeps one address from then on, so classes can
    // be compared by pointer. Its initializer calls the base's function first, so the base class
    // object exists before this one links to it.
    static const ARuntimeClass runtimeClass{"Shape", AObject::s_GetARunTimeClass()};
    return &runtimeClass;
}

// Through the helper base.
class Polygon : public ARuntimeClassOf<Polygon, Shape> {
public:
    static const ARuntimeClass* s_GetARunTimeClass() noexcept;
};
const ARuntimeClass* Polygon::s_GetARunTimeClass() noexcept {
    static const ARuntimeClass runtimeClass{"Polygon", Shape::s_GetARunTimeClass()};
    return &runtimeClass;
}

class Square : public ARuntimeClassOf<Square, Polygon> {
public:
    static const ARuntimeClass* s_GetARunTimeClass() noexcept;
};
const ARuntimeClass* Square::s_GetARunTimeClass() noexcept {
    static const ARuntimeClass runtimeClass{"Square", Polygon::s_GetARunTimeClass()};
    return &runtimeClass;
}

// A class that answers no runtime class at all.
class Anonymous : public AObject {
public:
    const ARuntimeClass* getRuntimeClass() const override { return nullptr; }
};

// Names from the most derived class up to the root. The walk ends at the root's null base, and an
// object without a runtime class gives an empty vector.
std::vector<std::string> chain(const AObject& object) {
    std::vector<std::string> names;
    for (const ARuntimeClass* c = object.getRuntimeClass(); c != nullptr; c = c->getBaseClass()) {
        names.emplace_back(c->getClassPersistentName());
    }
    return names;
}

TEST(AObjectTest, AObjectRuntimeClassIsTheRoot) {
    const ARuntimeClass* root = AObject::s_GetARunTimeClass();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->getClassPersistentName(), "AObject");
    EXPECT_EQ(root->getBaseClass(), nullptr);
    // Repeated calls must give the same pointer, because class identity is the address and not the
    // name.
    EXPECT_EQ(root, AObject::s_GetARunTimeClass());
}

TEST(AObjectTest, EachObjectAnswersItsMostDerivedClassAndItsChain) {
    const Shape shape;
    const Polygon polygon;
    const Square square;
    EXPECT_EQ(chain(shape), (std::vector<std::string>{"Shape", "AObject"}));
    EXPECT_EQ(chain(polygon), (std::vector<std::string>{"Polygon", "Shape", "AObject"}));
    EXPECT_EQ(chain(square), (std::vector<std::string>{"Square", "Polygon", "Shape", "AObject"}));
    // Asked through the root type, the object still answers Square, since the call is virtual.
    EXPECT_EQ(static_cast<const AObject&>(square).getRuntimeClass(), Square::s_GetARunTimeClass());

    EXPECT_TRUE(square.isKindOf(Polygon::s_GetARunTimeClass()));
    EXPECT_TRUE(square.isKindOf(AObject::s_GetARunTimeClass()));
    // The relation runs only upward: a Square is a Polygon, but a Polygon is not a Square.
    EXPECT_FALSE(polygon.isKindOf(Square::s_GetARunTimeClass()));
}

TEST(AObjectTest, ObjectWithoutRuntimeClass) {
    const Anonymous anonymous;
    EXPECT_EQ(anonymous.getRuntimeClass(), nullptr);
    // With no chain to walk, the answer is false even for the root class.
    EXPECT_FALSE(anonymous.isKindOf(AObject::s_GetARunTimeClass()));
}

} // namespace
