// The board exchange against a board that answers late, slowly, in pieces, with another end, or
// after losing its power: every exchange still gets the reply the board meant.

#include "SimBoardFixture.h"

#include "engine/ProgramState.h"
#include "model/clsQYModuleProperties.h"

using namespace zr4;
using zr4sim::Fault;
using zr4sim::FaultKind;

namespace {

class ExchangeFaultsTest : public test::SimBoardFixture {};

} // namespace

TEST_F(ExchangeFaultsTest, RepliesThatComeLateInPiecesOrWithDc3StillArriveWhole) {
    StartBoard();
    const std::vector<Fault> faults = {
        Fault::Make(FaultKind::LateEcho, "Table", 300),
        Fault::Make(FaultKind::SplitReply, "Table", 5, "2"),
        Fault::Make(FaultKind::Dc3End, "Table"),
        Fault::Make(FaultKind::LateReply, "Table", 300),
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(zr4sim::FaultName(f.kind));
        sim->InjectFault(f);
        std::string reply = "x";
        ASSERT_TRUE(Exchange().SendCommand("ZR4 Table?", reply));
        EXPECT_EQ(reply, "0");
    }
}

TEST_F(ExchangeFaultsTest, ABoardSlowOnEveryLineIsWaitedFor) {
    zr4sim::Options options;
    options.lineDelayMs = 200;
    StartBoard(options);
    std::string reply;
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(Exchange().SendCommand("ZR4 Table?", reply));
        EXPECT_EQ(reply, "0");
    }
}

TEST_F(ExchangeFaultsTest, AfterAPowerCycleTheStatusProbeFindsTheBoardAgain) {
    StartBoard();
    sim->InjectFault(Fault::Make(FaultKind::PowerCycle, "Apply", 300));
    Port().Output("ZR4 Apply\r\n");
    ASSERT_TRUE(sim->WaitForLines(1, 5000));
    // Lost while the power is off; found once it is back.
    clsQYModuleProperties m;
    const auto found = [&] { return Exchange().CheckForMixerBoard(m); };
    bool back = false;
    for (int tries = 0; tries < 20 && !back; ++tries)
        back = found();
    EXPECT_TRUE(back);
    EXPECT_EQ(m.FWConfig(0), "06");
}
