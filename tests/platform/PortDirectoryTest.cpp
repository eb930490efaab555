/*
 * Checks how PortDirectory gives numbers to serial devices: devices come from a list the test
 * controls, numbers are kept in the settings from one run to the next, one-run mappings come from
 * the command line and the environment, and connection text is read as a port number. Machine
 * hands each PortDirectory a lambda that captures the Machine itself. A change to `devices` is
 * therefore seen by every directory made afterwards, and the Machine has to outlive them.
 */
#include "platform/PortDirectory.h"
#include "platform/SettingsStore.h"
#include "support/TestSupport.h"

#include <QFile>

using namespace zr4;

namespace {

struct Machine {
    QStringList devices;
    PortDirectory directory() {
        return PortDirectory([this] { return devices; });
    }
};

// Turns the entries into (number, path) pairs so that EXPECT_EQ can compare whole listings and
// print them when they differ.
std::vector<std::pair<int, QString>> Listed(PortDirectory& d) {
    std::vector<std::pair<int, QString>> out;
    for (const auto& e : d.List())
        out.emplace_back(e.number, e.path);
    return out;
}

} // namespace

TEST(PortDirectory, NumbersStayTheSameAcrossRuns) {
    test::UiHarness h;
    Machine m{{"/dev/ttyS0", "/dev/ttyS3", "/dev/ttyUSB0", "/dev/ttyACM0"}};
    {
        PortDirectory d = m.directory();
        // The numbers expected here show that /dev/ttyS<n> takes n+1, so ttyS0 is 1 and ttyS3 is
        // 4. The other devices take the lowest free numbers in the order they are listed: ttyUSB0
        // gets 2 and ttyACM0 gets 3.
        EXPECT_EQ(Listed(d),
                  (std::vector<std::pair<int, QString>>{
                      {1, "/dev/ttyS0"}, {2, "/dev/ttyUSB0"}, {3, "/dev/ttyACM0"}, {4, "/dev/ttyS3"}}));
    }
    // Next run: the USB adapter is unplugged and another one appears; the ones seen keep their numbers.
    m.devices = {"/dev/ttyS0", "/dev/ttyS3", "/dev/ttyACM0", "/dev/ttyUSB1"};
    PortDirectory d = m.directory();
    EXPECT_EQ(d.NumberFor("/dev/ttyACM0"), 3);
    // Numbers 1 to 4 are still held, 2 by the unplugged ttyUSB0, so the new adapter gets 5.
    EXPECT_EQ(d.NumberFor("/dev/ttyUSB1"), 5);
    EXPECT_EQ(d.DeviceFor(2), "/dev/ttyUSB0");
    EXPECT_EQ(d.DeviceFor(4), "/dev/ttyS3");
    EXPECT_EQ(d.DeviceFor(10), "/dev/ttyS9"); // the fixed rule, even for a port not present
    EXPECT_EQ(d.NumberFor("/dev/ttyS9"), 10);
    // 0 and 255 map to no device.
    EXPECT_EQ(d.DeviceFor(0), "");
    EXPECT_EQ(d.DeviceFor(255), "");
    EXPECT_EQ(Settings().GetString("PortDevice3"), "/dev/ttyACM0");
}

TEST(PortDirectory, TypedPathsGetANumberAndAreListedWhileTheyExist) {
    test::UiHarness h;
    Machine m{{"/dev/ttyS0"}};
    PortDirectory d = m.directory();
    const QString typed = h.Path("board");
    // 1 belongs to ttyS0, so the typed absolute path takes the lowest free number, 2.
    EXPECT_EQ(d.NumberFor(typed), 2);
    EXPECT_EQ(d.NumberFor(typed + "/../board"), 2); // the same path written differently
    // A relative path gets 0, meaning no number.
    EXPECT_EQ(d.NumberFor("relative/path"), 0);
    EXPECT_EQ(Listed(d), (std::vector<std::pair<int, QString>>{{1, "/dev/ttyS0"}}));
    QFile f(typed);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(Listed(d), (std::vector<std::pair<int, QString>>{{1, "/dev/ttyS0"}, {2, typed}}));
}

TEST(PortDirectory, OneRunMappingsFromCommandLineAndEnvironment) {
    test::UiHarness h;
    Machine m{{"/dev/ttyS0", "/dev/ttyUSB0"}};
    PortDirectory d = m.directory();
    QProcessEnvironment env;
    env.insert("ZR4_PORT_3", "/dev/pts/7");
    env.insert("ZR4_PORT_4", "/dev/pts/8");
    env.insert("ZR4_PORT_X", "/dev/pts/9"); // not ours: ignored
    env.insert("ZR4_PORT_0", "/dev/pts/1");
    const QStringList problems = d.ApplyOverrides(
        {"zr4configure", "--port", "4=/dev/pts/5", "--port=1=/tmp/sim", "--port", "9=relative", "--other"},
        env);
    // ZR4_PORT_X and --other are not expected to count among the problems.
    EXPECT_EQ(problems.size(), 2) << problems.join("\n").toStdString();
    EXPECT_EQ(d.DeviceFor(3), "/dev/pts/7");
    EXPECT_EQ(d.DeviceFor(4), "/dev/pts/5"); // the command line wins over the environment
    EXPECT_EQ(d.DeviceFor(1), "/tmp/sim");   // ahead of /dev/ttyS0 for this run
    EXPECT_EQ(d.NumberFor("/dev/pts/7"), 3);
    // A device seen in this run does not take a number that a one-run mapping uses.
    EXPECT_EQ(d.NumberFor("/dev/ttyUSB0"), 2);
    // 3 and 4 are taken by this run's mappings, so the next free number is 5.
    EXPECT_EQ(d.NumberFor("/dev/ttyACM0"), 5);
    EXPECT_FALSE(Settings().Contains("PortDevice3")); // one-run mappings are not kept
    EXPECT_FALSE(Settings().Contains("PortDevice4"));
}

TEST(PortDirectory, ConnectionValueBecomesAWholePortNumber) {
    const std::vector<std::pair<const char*, std::optional<int>>> cases = {
        {"3", 3},
        {" 12 ", 12},
        {"0", 0},
        {"255", 255},
        {"3.0", 3},
        {"256", std::nullopt},
        {"-1", std::nullopt},
        {"2.5", std::nullopt},
        {"", std::nullopt},
        {"COM3", std::nullopt},
        {"1e9", std::nullopt},
    };
    // Whole numbers from 0 to 255 are accepted, with blanks around them and a zero fraction such
    // as 3.0. Anything else gives no number.
    for (const auto& [text, want] : cases)
        EXPECT_EQ(PortNumberFromConnection(text), want) << text;
}
