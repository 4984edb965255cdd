#include "core/BinaryStream.h"
#include "anim/CoreClasses.h"
#include "core/CreatorRegistry.h"
#include "math/Envelope.h"
#include "math/MathClasses.h"
#include "TestFiles.h"
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

using namespace Math;

namespace {

std::unique_ptr<EnvelopeKey> makeKey(float value, float time, int32_t shape)
{
    std::unique_ptr<EnvelopeKey> key(new EnvelopeKey);
    key->value = value;
    key->time = time;
    key->shape = shape;
    return key;
}

Ref<Envelope> makeEnvelope(std::initializer_list<std::pair<float, float>> valueTimes, int32_t shape,
                           int32_t pre = kBehaviourConstant, int32_t post = kBehaviourConstant)
{
    Ref<Envelope> envelope(new Envelope);
    for (const auto& vt : valueTimes)
        envelope->insertKey(makeKey(vt.first, vt.second, shape));
    envelope->setBehaviours(pre, post);
    return envelope;
}

std::string bodyOf(Core::Streamable& object)
{
    std::ostringstream out;
    object.write(out);
    return out.str();
}

void writeKey(std::ostream& out, float value, float time, int32_t shape)
{
    Core::Binary::writeF32(out, value);
    Core::Binary::writeF32(out, time);
    Core::Binary::writeI32(out, shape);
    for (int i = 0; i < 7; ++i)
        Core::Binary::writeF32(out, 0.0f);
}

// A vector envelope with `keyed` as its y component survives a write and a read.
template <class V>
void expectVectorRoundTrip(const Ref<Envelope>& keyed)
{
    V vector;
    vector.setComponent(1, keyed);
    std::ostringstream out;
    CreatorRegistry::instance().writeObject(out, &vector);
    std::istringstream in(out.str());
    Ref<V> copy = CreatorRegistry::instance().readTyped<V>(in);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->component(1).keyCount(), 3);
    std::ostringstream again;
    CreatorRegistry::instance().writeObject(again, copy.get());
    EXPECT_EQ(TestFiles::hex(again.str()), TestFiles::hex(out.str()));
}

class EnvelopeFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreatorRegistry::destroyInstance();
        Core::registerCoreClasses();
        registerMathClasses();
    }
    void TearDown() override { CreatorRegistry::destroyInstance(); }
};

} // namespace

TEST(Envelope, EmptyGivesZeroAndOneKeyGivesItsValueEverywhere)
{
    Envelope empty;
    EXPECT_EQ(empty.evaluate(-3.0f), 0.0f);
    EXPECT_EQ(empty.evaluate(7.0f), 0.0f);

    Ref<Envelope> single = makeEnvelope({{3.0f, 1.0f}}, kShapeTCB, kBehaviourReset, kBehaviourReset);
    for (float t : {-10.0f, 0.0f, 1.0f, 2.5f, 100.0f})
        EXPECT_EQ(single->evaluate(t), 3.0f) << t;
}

TEST(Envelope, LinearSegmentAndBehavioursOutsideTheKeys)
{
    struct Case {
        int32_t pre, post;
        float time, expected;
    };
    const Case cases[] = {
        {1, 1, 0.25f, 2.5f},
        {1, 1, 1.0f, 10.0f},
        {1, 1, 0.0f, 0.0f},
        {1, 1, -1.0f, 0.0f},  // constant before
        {1, 1, 5.0f, 10.0f},  // constant after
        {0, 0, -1.0f, 0.0f},  // reset
        {0, 0, 2.0f, 0.0f},
        {1, 2, 1.25f, 2.5f},  // repeat
        {2, 1, -0.25f, 7.5f},
        {1, 3, 1.25f, 7.5f},  // oscillate, odd period mirrors
        {1, 3, 2.25f, 2.5f},  // even period does not
        {1, 4, 2.5f, 25.0f},  // offset repeat
        {4, 1, -0.5f, -5.0f},
        {1, 5, 3.0f, 30.0f},  // linear extrapolation
        {5, 1, -2.0f, -20.0f},
        {1, 9, 1.5f, 10.0f},  // unknown behaviour after the last key: last value
        {9, 1, -0.5f, -5.0f}, // unknown behaviour before: first segment extended
    };
    for (const Case& c : cases) {
        Ref<Envelope> envelope = makeEnvelope({{0.0f, 0.0f}, {10.0f, 1.0f}}, kShapeLinear, c.pre, c.post);
        EXPECT_EQ(envelope->evaluate(c.time), c.expected) << "pre " << c.pre << " post " << c.post << " t " << c.time;
    }
}

TEST(Envelope, OscillateMirrorsAboutZeroWhenTheFirstKeyIsLater)
{
    // Keys at 1 and 2: odd periods land at (2 - 1) - t', before the first key,
    // and the first segment is extended there.
    Ref<Envelope> envelope = makeEnvelope({{0.0f, 1.0f}, {10.0f, 2.0f}}, kShapeLinear, 1, kBehaviourOscillate);
    EXPECT_EQ(envelope->evaluate(3.25f), 2.5f);
    EXPECT_EQ(envelope->evaluate(2.25f), -12.5f);
}

TEST(Envelope, SteppedSegmentHoldsTheFirstValue)
{
    Ref<Envelope> envelope = makeEnvelope({{1.0f, 0.0f}, {5.0f, 2.0f}}, kShapeStepped);
    EXPECT_EQ(envelope->evaluate(0.5f), 1.0f);
    EXPECT_EQ(envelope->evaluate(1.999f), 1.0f);
    EXPECT_EQ(envelope->evaluate(2.0f), 5.0f);
}

TEST(Envelope, EqualKeyTimesKeepInsertionOrderAndPickTheLastSegment)
{
    Envelope envelope;
    envelope.insertKey(makeKey(5.0f, 1.0f, kShapeLinear));
    envelope.insertKey(makeKey(0.0f, 0.0f, kShapeLinear));
    envelope.insertKey(makeKey(7.0f, 1.0f, kShapeLinear));
    envelope.insertKey(makeKey(10.0f, 2.0f, kShapeLinear));
    EXPECT_FALSE(envelope.insertKey(nullptr));
    ASSERT_EQ(envelope.keyCount(), 4);
    EXPECT_EQ(envelope.key(0).time, 0.0f);
    EXPECT_EQ(envelope.key(1).value, 5.0f);
    EXPECT_EQ(envelope.key(2).value, 7.0f);

    EXPECT_EQ(envelope.evaluate(1.0f), 5.0f); // first key at the time ends the first segment
    EXPECT_EQ(envelope.evaluate(0.5f), 2.5f);
    EXPECT_EQ(envelope.evaluate(1.5f), 8.5f); // segment from the second key at 1
}

TEST(Envelope, SplineShapes)
{
    // TCB with default parameters: outgoing of the first key is d = 1,
    // incoming of the middle key 0.5 * ((0 - 1) + 1) = 0.
    Ref<Envelope> tcb = makeEnvelope({{0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 2.0f}}, kShapeTCB);
    EXPECT_EQ(tcb->evaluate(0.5f), 0.625f);
    EXPECT_EQ(tcb->evaluate(1.5f), 0.625f);
    EXPECT_EQ(tcb->evaluate(1.0f), 1.0f);

    // Hermite with an outgoing tangent of 2 and an incoming one of 0.
    for (int32_t shape : {1, 2, 6}) {
        Envelope hermite;
        auto k0 = makeKey(0.0f, 0.0f, shape);
        k0->params[1] = 2.0f;
        auto k1 = makeKey(1.0f, 1.0f, shape);
        hermite.insertKey(std::move(k0));
        hermite.insertKey(std::move(k1));
        EXPECT_EQ(hermite.evaluate(0.5f), 0.75f) << shape;
    }

    // A key of an unknown shape gives only the offset.
    Ref<Envelope> unknown = makeEnvelope({{3.0f, 0.0f}, {4.0f, 1.0f}}, 9);
    EXPECT_EQ(unknown->evaluate(0.5f), 0.0f);
}

TEST(Envelope, BezierSegmentsFollowTheirHandles)
{
    // Time handles a third along the segment make time linear in the curve
    // parameter; flat value handles ease in and out: 3s^2 - 2s^3.
    Envelope envelope;
    auto k0 = makeKey(0.0f, 0.0f, kShapeBezier2D);
    k0->params[2] = 1.0f / 3.0f;
    auto k1 = makeKey(1.0f, 1.0f, kShapeBezier2D);
    k1->params[0] = -1.0f / 3.0f;
    envelope.insertKey(std::move(k0));
    envelope.insertKey(std::move(k1));
    EXPECT_NEAR(envelope.evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(envelope.evaluate(0.25f), 0.15625f, 1e-4f);
    EXPECT_NEAR(envelope.evaluate(0.8f), 0.896f, 1e-3f);
}

TEST(Envelope, ShiftAndScaleMoveKeysAndEvaluationFollows)
{
    Ref<Envelope> envelope = makeEnvelope({{0.0f, 1.0f}, {10.0f, 2.0f}, {40.0f, 4.0f}}, kShapeLinear);
    envelope->shiftKeys(1.0f);
    EXPECT_EQ(envelope->key(0).time, 2.0f);
    EXPECT_EQ(envelope->key(2).time, 5.0f);
    EXPECT_EQ(envelope->evaluate(2.5f), 5.0f);

    // t -> t0 + factor * (t - origin) with t0 the first time before the change.
    envelope->scaleKeys(2.0f, 2.0f);
    EXPECT_EQ(envelope->key(0).time, 2.0f);
    EXPECT_EQ(envelope->key(1).time, 4.0f);
    EXPECT_EQ(envelope->key(2).time, 8.0f);
    EXPECT_EQ(envelope->evaluate(3.0f), 5.0f);
    EXPECT_EQ(envelope->evaluate(6.0f), 25.0f);

    Envelope empty;
    empty.scaleKeys(1.0f, 2.0f);
    EXPECT_EQ(empty.keyCount(), 0);
}

TEST(Envelope, ReversedKeysAreSearchedFromTheFirstKey)
{
    // A negative factor reverses the key times without reordering the list;
    // the segment search still walks from the first key and ends past the last.
    Ref<Envelope> envelope = makeEnvelope({{0.0f, 0.0f}, {10.0f, 1.0f}, {20.0f, 2.0f}}, kShapeLinear, 9, 9);
    envelope->scaleKeys(0.0f, -1.0f);
    EXPECT_EQ(envelope->key(2).time, -2.0f);
    EXPECT_EQ(envelope->evaluate(-0.5f), 20.0f);
    // Insertion into such a list still stops at the first later key.
    envelope->insertKey(makeKey(30.0f, -1.5f, kShapeLinear));
    EXPECT_EQ(envelope->key(0).value, 30.0f);
}

TEST(Envelope, VectorEnvelopesEvaluateEachComponent)
{
    Vector4Envelope envelope;
    envelope.setComponent(0, makeEnvelope({{0.0f, 0.0f}, {10.0f, 1.0f}}, kShapeLinear));
    envelope.setComponent(2, makeEnvelope({{4.0f, 0.0f}}, kShapeLinear));
    const std::array<float, 4> v = envelope.evaluate(0.5f);
    EXPECT_EQ(v[0], 5.0f);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_EQ(v[2], 4.0f);
    EXPECT_EQ(v[3], 0.0f); // an empty w envelope gives 0, not 1

    envelope.shiftKeys(1.0f);
    EXPECT_EQ(envelope.component(0).key(1).time, 2.0f);
    EXPECT_EQ(envelope.component(2).key(0).time, 1.0f);
}

TEST_F(EnvelopeFiles, BodiesRoundTripByteForByte)
{
    Ref<Envelope> envelope = makeEnvelope({{1.0f, 0.0f}, {2.0f, 1.0f}}, kShapeTCB, 2, 4);
    auto key = makeKey(3.0f, 2.0f, kShapeBezier2D);
    key->tension = 0.5f;
    key->continuity = -0.25f;
    key->bias = 0.125f;
    for (int i = 0; i < 4; ++i)
        key->params[i] = static_cast<float>(i) + 0.5f;
    envelope->insertKey(std::move(key));

    const std::string bytes = bodyOf(*envelope);
    ASSERT_EQ(bytes.size(), 16u + 3 * 40u);
    std::istringstream in(bytes);
    Envelope copy;
    copy.read(in);
    EXPECT_EQ(TestFiles::hex(bodyOf(copy)), TestFiles::hex(bytes));
    EXPECT_EQ(copy.preBehaviour(), 2);
    EXPECT_EQ(copy.postBehaviour(), 4);
    EXPECT_EQ(copy.key(2).params[3], 3.5f);

    expectVectorRoundTrip<Vector2Envelope>(envelope);
    expectVectorRoundTrip<Vector3Envelope>(envelope);
    expectVectorRoundTrip<Vector4Envelope>(envelope);
}

TEST_F(EnvelopeFiles, ReadingSortsKeysAndToleratesBadCounts)
{
    std::ostringstream out;
    Core::Binary::writeI32(out, 1);
    Core::Binary::writeI32(out, 1);
    Core::Binary::writeI32(out, 7);
    Core::Binary::writeI32(out, 3);
    writeKey(out, 5.0f, 1.0f, kShapeLinear);
    writeKey(out, 0.0f, 0.0f, kShapeLinear);
    writeKey(out, 7.0f, 1.0f, kShapeLinear);
    std::istringstream in(out.str());
    Envelope sorted;
    sorted.read(in);
    ASSERT_EQ(sorted.keyCount(), 3);
    EXPECT_EQ(sorted.key(0).time, 0.0f);
    EXPECT_EQ(sorted.key(1).value, 5.0f);
    EXPECT_EQ(sorted.key(2).value, 7.0f);
    EXPECT_EQ(sorted.tag(), 7);

    // A negative count holds no keys; the bytes after it are not consumed.
    std::ostringstream negative;
    for (int32_t field : {1, 1, 0, -1})
        Core::Binary::writeI32(negative, field);
    writeKey(negative, 5.0f, 1.0f, kShapeLinear);
    std::istringstream negativeIn(negative.str());
    Envelope none;
    none.read(negativeIn);
    EXPECT_EQ(none.keyCount(), 0);
    EXPECT_EQ(negativeIn.tellg(), std::streampos(16));

    // A huge count over a short stream keeps the complete keys and stops.
    std::ostringstream huge;
    for (int32_t field : {1, 1, 0, 0x7fffffff})
        Core::Binary::writeI32(huge, field);
    writeKey(huge, 5.0f, 1.0f, kShapeLinear);
    writeKey(huge, 6.0f, 2.0f, kShapeLinear);
    std::string bytes = huge.str();
    bytes.resize(bytes.size() - 3); // cut inside the second key
    std::istringstream hugeIn(bytes);
    Envelope truncated;
    truncated.read(hugeIn);
    EXPECT_EQ(truncated.keyCount(), 1);
}

TEST_F(EnvelopeFiles, ComponentsOfAnotherClassAreErrors)
{
    std::ostringstream wrong;
    Core::Binary::writeString(wrong, "Vector2Envelope");
    Core::Binary::writeString(wrong, "Resource");
    std::istringstream wrongIn(wrong.str());
    try {
        CreatorRegistry::instance().readObject(wrongIn);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "unable to read class Math::Envelope but found class Core::Streamable *");
    }
}

TEST(Envelope, BinarySearchFindsTheSegmentsOfAWalkFromTheFirstKey)
{
    // A last key moved before the others makes the list unordered, which
    // switches the segment search to the walk; inside the range of the other
    // keys both must agree exactly, equal key times included. With behaviours
    // outside 0-5 both evaluate the segments whatever the first and last keys.
    Envelope searched;
    Envelope walked;
    std::srand(7);
    for (int i = 0; i < 300; ++i) {
        const float time = static_cast<float>(std::rand() % 100) * 0.5f;
        const float value = static_cast<float>(std::rand() % 1000) / 10.0f;
        const int32_t shape = std::rand() % 7;
        searched.insertKey(makeKey(value, time, shape));
        walked.insertKey(makeKey(value, time, shape));
    }
    walked.insertKey(makeKey(0.0f, 1000.0f, kShapeLinear));
    walked.setKeyTime(walked.keyCount() - 1, -1000.0f);
    searched.setBehaviours(9, 9);
    walked.setBehaviours(9, 9);
    const float end = searched.key(searched.keyCount() - 3).time;
    for (float t = -1.0f; t < end; t += 0.0625f) {
        const float a = searched.evaluate(t);
        const float b = walked.evaluate(t);
        if (std::isnan(a))
            EXPECT_TRUE(std::isnan(b)) << t;
        else
            EXPECT_EQ(a, b) << t;
    }
}

// A key whose time is NaN is later than no key and no key is later than it,
// so insertion leaves it wherever its turn put it: first, between others,
// last. It stays there through a write and a read, and the curve is that of
// the other keys, at every time and with every behaviour and shape.
TEST_F(EnvelopeFiles, KeysWithoutATimeKeepTheirPlaceAndShapeNothing)
{
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> inserted; // value, time
        std::vector<float> order;                      // values in list order
    };
    const Case cases[] = {
        {"first", {{7, nan}, {0, 0}, {10, 1}, {4, 2}}, {7, 0, 10, 4}},
        {"middle", {{0, 0}, {10, 1}, {7, nan}, {4, 2}}, {0, 10, 7, 4}},
        {"last", {{0, 0}, {10, 1}, {4, 2}, {7, nan}}, {0, 10, 4, 7}},
        {"two, an earlier key after them", {{10, 1}, {7, nan}, {0, 0}, {8, nan}, {4, 2}}, {0, 10, 7, 8, 4}},
        {"beside one timed key", {{7, nan}, {3, 1}}, {7, 3}},
        {"only key", {{7, nan}}, {7}},
        {"no key has a time", {{7, nan}, {8, nan}}, {7, 8}},
    };
    std::vector<float> times;
    for (float t = -3.0f; t <= 5.0f; t += 0.125f)
        times.push_back(t);
    for (float key : {0.0f, 1.0f, 2.0f})
        times.insert(times.end(), {std::nextafter(key, -9.0f), std::nextafter(key, 9.0f)});

    for (const Case& c : cases) {
        for (int32_t shape : {kShapeTCB, kShapeHermite, kShapeLinear, kShapeStepped, kShapeBezier2D}) {
            for (int32_t behaviour : {0, 1, 2, 3, 4, 5, 9}) {
                SCOPED_TRACE(std::string(c.what) + " shape " + std::to_string(shape) + " behaviours " +
                             std::to_string(behaviour));
                Ref<Envelope> envelope(new Envelope);
                Ref<Envelope> timed(new Envelope);
                for (const auto& [value, time] : c.inserted) {
                    std::unique_ptr<EnvelopeKey> key = makeKey(value, time, shape);
                    key->params[0] = key->params[1] = 0.25f;
                    key->params[2] = key->params[3] = 0.5f;
                    key->tension = 0.3f;
                    if (!std::isnan(time))
                        timed->insertKey(std::make_unique<EnvelopeKey>(*key));
                    envelope->insertKey(std::move(key));
                }
                envelope->setBehaviours(behaviour, behaviour);
                timed->setBehaviours(behaviour, behaviour);

                std::istringstream in(bodyOf(*envelope));
                Envelope read;
                read.read(in);
                EXPECT_EQ(TestFiles::hex(bodyOf(read)), TestFiles::hex(bodyOf(*envelope)));
                for (const Envelope* e : {envelope.get(), &read}) {
                    std::vector<float> order;
                    for (int i = 0; i < e->keyCount(); ++i)
                        order.push_back(e->key(i).value);
                    EXPECT_EQ(order, c.order);
                    for (float t : times) {
                        const float got = e->evaluate(t);
                        // Without a timed key, the first key's value holds, as a lone key's does.
                        const float expected = timed->keyCount() ? timed->evaluate(t) : c.order[0];
                        ASSERT_TRUE(std::isfinite(got)) << "t " << t;
                        EXPECT_EQ(got, expected) << "t " << t;
                    }
                }
                // Key-time edits move the timed keys alone, by the first timed key.
                for (Envelope* e : {envelope.get(), timed.get()}) {
                    e->shiftKeys(0.5f);
                    e->scaleKeys(1.0f, 2.0f);
                }
                for (float t : times)
                    EXPECT_EQ(envelope->evaluate(t), timed->keyCount() ? timed->evaluate(t) : c.order[0]) << "edited, t " << t;
            }
        }
    }
}

// Reading sorts the keys of a file at once; the order must be the one that
// inserting them one by one gives, untimed keys and equal times included.
TEST_F(EnvelopeFiles, ReadingOrdersKeysAsInsertingThemOneByOne)
{
    const float nan = std::nanf("");
    const float times[] = {0.0f, 1.0f, 1.0f, 2.0f, 3.0f, nan, nan};
    unsigned state = 12345;
    auto next = [&state](unsigned n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    for (int round = 0; round < 300; ++round) {
        const int count = static_cast<int>(next(12));
        std::ostringstream out;
        for (int32_t field : {1, 1, 0, count})
            Core::Binary::writeI32(out, field);
        Envelope inserted;
        for (int i = 0; i < count; ++i) {
            const float time = times[next(7)];
            writeKey(out, static_cast<float>(i), time, kShapeLinear);
            inserted.insertKey(makeKey(static_cast<float>(i), time, kShapeLinear));
        }
        std::istringstream in(out.str());
        Envelope read;
        read.read(in);
        ASSERT_EQ(read.keyCount(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(read.key(i).value, inserted.key(i).value) << "round " << round << " key " << i;
    }
}

// An envelope remembers the segment of its last evaluation and tries it
// first. Whatever the order of the times asked for, the values must be
// exactly those of a fresh envelope with the same keys, which has no
// history and, but for the first two segments, has to search.
TEST(Envelope, RememberedSegmentGivesTheSearchedValuesInAnyQueryOrder)
{
    // Equal times (three at 1, two at 3), every shape, and outside the keys
    // the behaviours that wrap the time back into them.
    const std::vector<std::pair<float, float>> keyTimes = {{0, 0},  {1, 0.5f}, {4, 1}, {-2, 1}, {3, 1},
                                                           {5, 2},  {2, 3},    {6, 3}, {0, 4.5f}, {9, 7}};
    struct Behaviours {
        int32_t pre, post;
    };
    const Behaviours behaviours[] = {{kBehaviourConstant, kBehaviourConstant},
                                     {kBehaviourRepeat, kBehaviourOscillate},
                                     {kBehaviourOffsetRepeat, kBehaviourLinear},
                                     {kBehaviourOscillate, kBehaviourRepeat},
                                     {7, 7}};

    std::vector<float> forward, backward, jumps, outside, atKeys, shared;
    for (float t = -0.5f; t < 8.0f; t += 1.0f / 60.0f)
        forward.push_back(t);
    backward.assign(forward.rbegin(), forward.rend());
    unsigned state = 99;
    for (int i = 0; i < 400; ++i) {
        state = state * 1664525u + 1013904223u;
        jumps.push_back(static_cast<float>(state >> 8) / 16777216.0f * 9.0f - 1.0f);
    }
    for (float t : {-30.0f, -0.001f, 7.001f, 100.0f, 0.0f, 7.0f, 13.9f, -6.9f, 20.0f, -1e30f, 1e30f})
        outside.push_back(t);
    for (const auto& key : keyTimes)
        for (float t : {key.second, std::nextafter(key.second, -1e9f), std::nextafter(key.second, 1e9f)})
            atKeys.push_back(t);
    // Two clocks taking turns on one envelope, as two effects sharing it do.
    for (size_t i = 0; i < forward.size(); ++i)
        shared.push_back(i % 2 ? forward[i] : backward[i]);
    const float nan = std::nanf("");
    const std::vector<float> withNaN = {0.2f, nan, 0.21f, 2.5f, nan, nan, 6.0f, nan, -1.0f};

    const struct {
        const char* name;
        const std::vector<float>& times;
    } sequences[] = {{"forward", forward}, {"backward", backward}, {"jumps", jumps},   {"outside", outside},
                     {"at keys", atKeys},  {"shared", shared},     {"NaN", withNaN}};

    for (int shape : {kShapeTCB, kShapeHermite, kShapeLinear, kShapeStepped, kShapeBezier2D}) {
        for (const Behaviours& b : behaviours) {
            auto build = [&](size_t keys) {
                Ref<Envelope> envelope(new Envelope);
                for (size_t i = 0; i < keys; ++i) {
                    std::unique_ptr<EnvelopeKey> key = makeKey(keyTimes[i].first, keyTimes[i].second, shape);
                    key->params[0] = key->params[2] = 0.1f;
                    key->params[1] = key->params[3] = 0.5f;
                    key->tension = 0.3f;
                    envelope->insertKey(std::move(key));
                }
                envelope->setBehaviours(b.pre, b.post);
                return envelope;
            };
            for (size_t keys : {size_t(2), size_t(3), keyTimes.size()}) {
                const Ref<Envelope> remembering = build(keys);
                for (const auto& sequence : sequences) {
                    for (float t : sequence.times) {
                        const float expected = build(keys)->evaluate(t);
                        const float got = remembering->evaluate(t);
                        if (std::isnan(expected))
                            EXPECT_TRUE(std::isnan(got));
                        else
                            EXPECT_EQ(got, expected) << sequence.name << " t=" << t << " shape " << shape
                                                     << " keys " << keys << " behaviours " << b.pre << "/" << b.post;
                    }
                }
            }
        }
    }
}
