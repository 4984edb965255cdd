/*
 * Tests zorvo-dump --sample, which prints a variable of a node in a show's track as lines of time
 * and value. writeShow builds a track with an enveloped Angle, a text Texture containing a comma
 * and quotes, and an expression on PivotPoint's x, then writes it as a package. The first test
 * checks the printed values, the inclusion of the end time, the default end and CSV quoting; the
 * second checks the message and status for each bad target or option.
 */
#include "RunTool.h"
#include "ShowFiles.h"
#include "TestFiles.h"
#include "Tree.h"
#include "efx/ImageEffect.h"
#include "anim/SEL.h"
#include "math/Envelope.h"
#include <gtest/gtest.h>

using namespace ShowFiles;
using TestFiles::runTool;
using TestFiles::shellQuote;

namespace {

// track (0..2) / intro (0..2) / logo: Angle rises linearly from 0 at t=0 to 90 at t=1.
std::string writeShow(const TestFiles::TempDir& dir)
{
    registerClasses();
    Tree<EFX::Track> track = node<EFX::Track>("track", 0, 2);
    Tree<EFX::Sequence> intro = node<EFX::Sequence>("intro", 0, 2);
    Tree<EFX::ImageEffect> logo = node<EFX::ImageEffect>("logo", 0, 2);
    Ref<Math::Envelope> rise(new Math::Envelope);
    rise->insertKey(Math::EnvelopeKey::linear(0, 0));
    rise->insertKey(Math::EnvelopeKey::linear(90, 1));
    static_cast<Core::FloatVariable*>(logo->getVariable("Angle").get())->setEnvelope(rise);
    // The comma and quotes make the text need CSV quoting when sampled.
    set<Core::StringVariable>(*logo, "Texture", std::string("a, \"quoted\" name"));
    Ref<Core::SEL> expression(new Core::SEL);
    expression->compile("time*2");
    // x of PivotPoint is twice the time; its y keeps its value.
    static_cast<Core::Vector2Variable*>(logo->getVariable("PivotPoint").get())->setFunction(0, expression);
    intro->addChild(logo);
    track->addChild(intro);
    const std::string path = dir.file("show.qxc");
    writePackage(path, {trackResource(track)});
    CreatorRegistry::destroyInstance();
    return path;
}

} // namespace

TEST(DumpSample, PrintsTheCurveAsThePlayerEvaluatesIt)
{
    TestFiles::TempDir dir;
    const std::string show = shellQuote(writeShow(dir));
    auto angle = runTool("zorvo-dump", show + " --sample intro/logo:Angle --from 0 --to 1 --step 0.25");
    EXPECT_EQ(angle.status, 0) << angle.err;
    // Linear from 0 to 90 over one second: at step 0.25 the values are 0, 22.5, 45, 67.5 and 90.
    EXPECT_EQ(angle.out, "0,0\n0.25,22.5\n0.5,45\n0.75,67.5\n1,90\n");

    auto fine = runTool("zorvo-dump", show + " --sample intro/logo:Angle --from 0 --to 2 --step 0.05");
    // The last line must be t = 2 exactly, even though 2 / 0.05 steps could accumulate error; 1.95
    // is printed in short form, with no float noise.
    EXPECT_EQ(fine.out.substr(fine.out.rfind('\n', fine.out.size() - 2) + 1), "2,90\n") << "the end is a sample";
    EXPECT_NE(fine.out.find("\n1.95,90\n"), std::string::npos) << fine.out;

    auto colour = runTool("zorvo-dump", show + " --sample intro/logo:Color --from 1 --step 1");
    // Without --to the samples run to the track's end, 2, giving rows at 1 and 2, each with
    // Color's four components.
    EXPECT_EQ(colour.out, "1,1,1,1,1\n2,1,1,1,1\n") << "to the track's end by default";

    auto pivot = runTool("zorvo-dump", show + " --sample intro/logo:PivotPoint --from 0.5 --to 0.5");
    // At t = 0.5 the expression gives x = 0.5 × 2 = 1; y stays 0.
    EXPECT_EQ(pivot.out, "0.5,1,0\n") << "expressions are compiled as in the player";

    // An empty node path before ':' names the track's own variable, here BPM, which is 60.
    auto bpm = runTool("zorvo-dump", show + " --sample :BPM --to 0");
    EXPECT_EQ(bpm.out, "0,60\n");

    auto text = runTool("zorvo-dump", show + " --sample intro/logo:Texture --to 0");
    // The value is quoted and each inner quote doubled, as CSV requires.
    EXPECT_EQ(text.out, "0,\"a, \"\"quoted\"\" name\"\n");
}

TEST(DumpSample, MissingNodesAndVariablesAreClearErrors)
{
    TestFiles::TempDir dir;
    const std::string show = shellQuote(writeShow(dir));
    struct Case { const char* args; const char* err; };
    // Each case exits with status 1 and exactly this line on standard error; the last asks for 10⁹
    // samples.
    const Case cases[] = {
        {" --sample intro/nothing:Angle", "zorvo-dump: no node \"intro/nothing\" in the track\n"},
        {" --sample intro/logo:Spin", "zorvo-dump: node \"intro/logo\" has no variable \"Spin\"\n"},
        {" --sample intro/logo:Angle --step 0", "zorvo-dump: the step must be positive and the times finite\n"},
        {" --sample intro/logo:Angle --step 0.0000001 --to 100", "zorvo-dump: too many samples; use a larger step\n"},
    };
    for (const Case& c : cases) {
        auto result = runTool("zorvo-dump", show + c.args);
        EXPECT_EQ(result.status, 1) << c.args;
        EXPECT_EQ(result.err, c.err) << c.args;
    }
    // A target without ':' is refused, whatever the message.
    auto noTarget = runTool("zorvo-dump", show + " --sample logo");
    EXPECT_EQ(noTarget.status, 1);
}
