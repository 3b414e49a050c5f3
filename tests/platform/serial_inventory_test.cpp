/*
 * Tests the serial port inventory from several sides. describeTty turns one TtyFacts record into a
 * SerialPort or leaves the tty out, and findSerialPort looks ports up in the resulting list. The
 * file also covers the fixed inventory, the USB resetter's refusals, the udev inventory checked
 * against /sys/class/tty and timed, and ttysWithADevice over a made-up class folder. The helpers
 * below take and return TtyFacts by value, so they nest to describe one tty per table row.
 */
#include "TestEnv.h"
#include "TimeBound.h"
#include "platform/SerialPortInventory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

using jvz::SerialPort;
using jvz::TtyFacts;

namespace {

// Builds a non-USB tty whose node is "/dev/" plus the name. Passing hasParent false models a tty
// with no device behind it, which describeTty is expected to leave out.
TtyFacts tty(std::string name, bool hasParent = true)
{
    TtyFacts facts;
    facts.sysName = std::move(name);
    // Derived from the name, so "ttyS0" gives "/dev/ttyS0". The name is read from facts because it
    // was already moved there.
    facts.devNode = "/dev/" + facts.sysName;
    facts.hasParent = hasParent;
    return facts;
}

// Adds USB facts with a fixed bus node. The default bus path "1-1.2" is what the instance ID falls
// back to when the serial is empty.
TtyFacts usbTty(std::string name, std::string vid, std::string pid, std::string serial, std::string product,
                std::string busPath = "1-1.2")
{
    TtyFacts facts = tty(std::move(name));
    facts.usb = TtyFacts::Usb{std::move(vid),     std::move(pid),     std::move(serial),
                              std::move(product), std::move(busPath), "/dev/bus/usb/001/004"};
    return facts;
}

// Takes a copy and returns it changed, so it can wrap another helper's result.
TtyFacts withType(TtyFacts facts, std::string type)
{
    facts.portType = std::move(type);
    return facts;
}

TtyFacts withHint(TtyFacts facts, std::string hint)
{
    facts.modelHint = std::move(hint);
    return facts;
}

// Clears the node that udev would report; the table expects describeTty to rebuild "/dev/<name>"
// anyway.
TtyFacts withoutNode(TtyFacts facts)
{
    facts.devNode.clear();
    return facts;
}

// One expectation row; the three strings are only checked when isPort is true.
struct DescribeCase {
    const char* what;
    TtyFacts facts;
    bool isPort;
    const char* instanceId;
    const char* friendlyName;
    const char* deviceNode;
};

} // namespace

TEST(SerialInventoryDescribe, TtyFactsBecomePortsOrAreLeftOut)
{
    // Rows trace the naming rules. A port type of "0", with or without a newline, is an empty
    // slot. Vendor and product IDs are trimmed and upper-cased ("1a2b" gives "1A2B"). In the
    // serial, a backslash or control byte becomes '_' ("A\\B\x01C" gives "A_B_C"), and surrounding
    // blanks are trimmed. Parentheses are dropped from the model. With no model text the name
    // falls back to "USB serial port" or "Serial port".
    const DescribeCase cases[] = {
        {"virtual console", tty("tty1", false), false, "", "", ""},
        {"pty master", tty("ptmx", false), false, "", "", ""},
        {"phantom 8250 port", withType(tty("ttyS3"), "0"), false, "", "", ""},
        {"phantom port, type with newline", withType(tty("ttyS2"), "0\n"), false, "", "", ""},
        {"real 16550A port", withType(tty("ttyS0"), "4"), true, "SERIAL\\ttyS0", "Serial port (ttyS0)", "/dev/ttyS0"},
        {"platform port without type", tty("ttyAMA0"), true, "SERIAL\\ttyAMA0", "Serial port (ttyAMA0)",
         "/dev/ttyAMA0"},
        {"USB terminal with serial, lower-case ids", usbTty("ttyACM0", "1a2b", "00ff", "ABC123", "Terminal M40"), true,
         "USB\\VID_1A2B&PID_00FF\\ABC123", "Terminal M40 (ttyACM0)", "/dev/ttyACM0"},
        {"USB adapter without serial uses the bus path", usbTty("ttyUSB0", "0403", "6001", "", "FT232R USB UART"), true,
         "USB\\VID_0403&PID_6001\\1-1.2", "FT232R USB UART (ttyUSB0)", "/dev/ttyUSB0"},
        {"parentheses of the model are dropped", usbTty("ttyACM1", "1234", "0001", "S1", "Gadget (CDC) v2"), true,
         "USB\\VID_1234&PID_0001\\S1", "Gadget CDC v2 (ttyACM1)", "/dev/ttyACM1"},
        {"backslash and control bytes in the serial",
         usbTty("ttyACM2", "1234", "0001",
                "A\\B\x01"
                "C",
                "X"),
         true, "USB\\VID_1234&PID_0001\\A_B_C", "X (ttyACM2)", "/dev/ttyACM2"},
        {"serial with blanks around it", usbTty("ttyACM3", " 1234\n", "0001\n", "  77  ", "X\n"), true,
         "USB\\VID_1234&PID_0001\\77", "X (ttyACM3)", "/dev/ttyACM3"},
        {"model from the hardware database", withHint(usbTty("ttyUSB1", "0403", "6001", "F1", ""), "FT232 (UART) IC"),
         true, "USB\\VID_0403&PID_6001\\F1", "FT232 UART IC (ttyUSB1)", "/dev/ttyUSB1"},
        {"USB device without any model text", usbTty("ttyUSB2", "0403", "6001", "F2", ""), true,
         "USB\\VID_0403&PID_6001\\F2", "USB serial port (ttyUSB2)", "/dev/ttyUSB2"},
        {"no node from udev", withoutNode(tty("ttyS1")), true, "SERIAL\\ttyS1", "Serial port (ttyS1)", "/dev/ttyS1"},
    };
    for (const DescribeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto port = jvz::describeTty(c.facts);
        // ASSERT ends the test on a mismatch, so the dereferences below only run on a present
        // port.
        ASSERT_EQ(port.has_value(), c.isPort);
        if (!port)
            continue;
        // Every listed port keeps the kernel name, and isUsb follows whether USB facts were given.
        EXPECT_EQ(port->deviceName, c.facts.sysName);
        EXPECT_EQ(port->instanceId, c.instanceId);
        EXPECT_EQ(port->friendlyName, c.friendlyName);
        EXPECT_EQ(port->deviceNode, c.deviceNode);
        EXPECT_EQ(port->isUsb, c.facts.usb.has_value());
    }
}

// Checks that the USB fields reach the port, IDs upper-cased and the serial and bus paths as
// given, and that canOpen is copied both ways.
TEST(SerialInventoryDescribe, UsbFieldsAndAccessAreCarried)
{
    TtyFacts facts = usbTty("ttyACM0", "1a2b", "00ff", "ABC", "T");
    facts.canOpen = true;
    const auto port = jvz::describeTty(facts);
    ASSERT_TRUE(port);
    EXPECT_EQ(port->usbVendorId, "1A2B");
    EXPECT_EQ(port->usbProductId, "00FF");
    EXPECT_EQ(port->usbSerial, "ABC");
    EXPECT_EQ(port->usbBusPath, "1-1.2");
    EXPECT_EQ(port->usbBusNode, "/dev/bus/usb/001/004");
    EXPECT_TRUE(port->canOpen);

    facts.canOpen = false;
    // Relies on the same facts producing a port again before dereferencing.
    EXPECT_FALSE(jvz::describeTty(facts)->canOpen);
}

// A device with two serial interfaces is one device: both ports carry its single ID, with or without serial.
TEST(SerialInventoryDescribe, InterfacesOfOneDeviceShareTheInstanceId)
{
    // With serial "" both ports fall back to the shared default bus path, so the IDs still match.
    // The friendly names differ only in the "(ttyACMn)" tail.
    for (const std::string serial : {"ABC", ""}) {
        SCOPED_TRACE(serial);
        const auto a = jvz::describeTty(usbTty("ttyACM0", "1234", "0001", serial, "Modem"));
        const auto b = jvz::describeTty(usbTty("ttyACM1", "1234", "0001", serial, "Modem"));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->instanceId, b->instanceId);
        EXPECT_NE(a->friendlyName, b->friendlyName);
    }
}

// Lookup matches the exact kernel name or "/dev/" plus it, case-sensitively. A partial name,
// another case, an unknown node or the empty string finds nothing.
TEST(SerialInventoryFind, ByKernelNameOrDeviceNode)
{
    const std::vector<SerialPort> ports = {*jvz::describeTty(tty("ttyS0")), *jvz::describeTty(tty("ttyACM0"))};
    const struct {
        const char* name;
        const char* found;
    } cases[] = {
        {"ttyACM0", "ttyACM0"}, {"/dev/ttyACM0", "ttyACM0"}, {"ttyS0", "ttyS0"}, {"ACM0", nullptr},
        {"ttyacm0", nullptr},   {"/dev/ttyUSB0", nullptr},   {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto port = jvz::findSerialPort(ports, c.name);
        ASSERT_EQ(port.has_value(), c.found != nullptr);
        if (port) {
            EXPECT_EQ(port->deviceName, c.found);
        }
    }
}

// After setUnavailable, ports() is empty and lastError returns the given text.
TEST(SerialInventoryFixed, HandsBackItsListOrFails)
{
    jvz::FixedSerialPortInventory inventory({*jvz::describeTty(tty("ttyS0"))});
    ASSERT_TRUE(inventory.ports());
    EXPECT_EQ(inventory.ports()->size(), 1u);
    inventory.setUnavailable("no udev");
    EXPECT_FALSE(inventory.ports());
    EXPECT_EQ(inventory.lastError(), "no udev");
}

// The reset must never reach anything but a USB device node; these cases open nothing of the machine.
TEST(SerialInventoryReset, RefusesWhatIsNotAUsbDeviceNode)
{
    // Each case must be refused with a reason in why. NotUsb is for a non-USB port or an empty bus
    // node. NotPermitted is for a tty path, a path whose ".." leaves /dev/bus/usb, or a node that
    // does not exist.
    SerialPort plain = *jvz::describeTty(tty("ttyS0"));
    SerialPort usb = *jvz::describeTty(usbTty("ttyACM0", "1234", "0001", "S", "T"));
    const struct {
        const char* what;
        SerialPort port;
        std::string busNode;
        jvz::UsbResetOutcome outcome;
    } cases[] = {
        {"plain serial port", plain, "", jvz::UsbResetOutcome::NotUsb},
        {"USB port without a bus node", usb, "", jvz::UsbResetOutcome::NotUsb},
        {"a tty given as bus node", usb, "/dev/ttyS0", jvz::UsbResetOutcome::NotPermitted},
        {"a path that climbs out", usb, "/dev/bus/usb/../../ttyS0", jvz::UsbResetOutcome::NotPermitted},
        {"a bus node that is not there", usb, "/dev/bus/usb/999/999", jvz::UsbResetOutcome::NotPermitted},
    };
    jvz::LinuxUsbDeviceResetter resetter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SerialPort port = c.port;
        // Only the USB port takes the case's bus node; the plain port keeps the empty one
        // describeTty gave it.
        if (port.isUsb)
            port.usbBusNode = c.busNode;
        std::string why;
        EXPECT_EQ(resetter.reset(port, &why), c.outcome);
        EXPECT_FALSE(why.empty());
    }
}

// The real backend, read only: it must agree with the kernel's own list of ttys that hang on a device.
TEST(SerialInventoryUdev, ListsTheTtysWithAParentDeviceAndNothingElse)
{
    jvz::UdevSerialPortInventory inventory;
    const auto ports = inventory.ports();
    ASSERT_TRUE(ports) << inventory.lastError();

    namespace fs = std::filesystem;
    std::set<std::string> expected;
    std::error_code ec;
    // With the error code, a missing or unreadable folder leaves expected empty instead of
    // throwing.
    for (const auto& entry : fs::directory_iterator("/sys/class/tty", ec)) {
        if (!fs::exists(entry.path() / "device"))
            continue;
        std::ifstream typeFile(entry.path() / "type");
        int type = -1;
        // Only a type file that reads as the number 0 excludes a tty; a missing or unparsable one
        // keeps it, as in describeTty's rules.
        if (typeFile && (typeFile >> type) && type == 0)
            continue;
        expected.insert(entry.path().filename().string());
    }

    std::set<std::string> listed;
    for (const SerialPort& port : *ports) {
        SCOPED_TRACE(port.deviceName);
        listed.insert(port.deviceName);
        EXPECT_EQ(port.deviceNode, "/dev/" + port.deviceName);
        // The name must end with "(name)", and that must be its first '(', which holds only
        // because parentheses are dropped from the model.
        const std::string tail = "(" + port.deviceName + ")";
        ASSERT_GE(port.friendlyName.size(), tail.size());
        EXPECT_EQ(port.friendlyName.substr(port.friendlyName.size() - tail.size()), tail);
        EXPECT_EQ(port.friendlyName.find('('), port.friendlyName.size() - tail.size());
        if (port.isUsb) {
            EXPECT_EQ(port.instanceId.rfind("USB\\VID_", 0), 0u);
        } else {
            EXPECT_EQ(port.instanceId, "SERIAL\\" + port.deviceName);
        }
    }
    EXPECT_EQ(listed, expected);
}

// The first Connect scans the machine five times on the window's thread (the port list, then once per configured
// prefix), each read afresh: together they stay well inside the 50 ms a window may take for one task, however
// many virtual consoles and ptys the machine has.
TEST(SerialInventoryUdev, FiveFreshScansStayInsideTheWindowsBudget)
{
    jvz::UdevSerialPortInventory inventory;
    std::size_t ttys = 0;
    std::error_code ec;
    // Counts every tty, ports or not, for the printed figure only.
    for (auto it = std::filesystem::directory_iterator("/sys/class/tty", ec);
         it != std::filesystem::directory_iterator(); ++it)
        ++ttys;
    // The first scan runs outside the timed span and fixes the size the later scans must match.
    const auto first = inventory.ports();
    ASSERT_TRUE(first) << inventory.lastError();
    // The processor time this thread spent: what the scans cost the window, whatever else the machine runs.
    const auto threadMs = [] {
        timespec t{};
        // Thread CPU time leaves out time spent blocked and other processes' load.
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        // For example 2 s and 500000 ns give 2000.5 ms.
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadMs();
    for (int scan = 0; scan < 5; ++scan) {
        const auto again = inventory.ports();
        ASSERT_TRUE(again) << inventory.lastError();
        ASSERT_EQ(again->size(), first->size());
    }
    const double cpu = threadMs() - cpuStart;
    const double wall =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count() /
        1000.0;
    std::printf("[ figure ] five scans of %zu ttys (%zu serial ports): %.1f ms of processor time, %.1f ms wall\n", ttys,
                first->size(), cpu, wall);
    // Only processor time is checked; wall time is printed and may vary with the machine's load.
    EXPECT_LT(cpu, static_cast<double>(jvztest::timeBoundMs(10)));
}

// One tty of a made-up class folder: where its link leads and what sits behind it.
struct ClassEntry {
    const char* name;
    bool device;      // a "device" link to the hardware
    const char* type; // the serial core's "type" file; null: none
    // Whether ttysWithADevice should return this entry.
    bool listed;
};

// The what text names the instantiated test, so it must be a valid gtest name.
struct ClassFolderRow {
    const char* what;
    std::vector<ClassEntry> entries;
};

class SerialInventoryClassFolder : public testing::TestWithParam<ClassFolderRow> {};

// Only ttys with a device behind them that is not an empty port slot are read further, in the order of their
// device paths; the rest are passed over without a read.
TEST_P(SerialInventoryClassFolder, ListsOnlyTheTtysWithADeviceBehindThem)
{
    namespace fs = std::filesystem;
    // Layout: root/devices/{hw|virtual}/z<name>/<name> holds the tty, class/<name> links to it,
    // and a port's "device" link points to devices/hw/parent.
    const fs::path root = jvztest::makeScratchDir("ttyclass");
    const fs::path devices = root / "devices";
    const fs::path klass = root / "class";
    fs::create_directories(klass);
    std::vector<std::string> expected;
    for (const ClassEntry& e : GetParam().entries) {
        // Real paths sort as the hardware's place, not as the name: "b" ports sit before "a" ones.
        const fs::path real = devices / (e.device ? "hw" : "virtual") / (std::string("z") + e.name) / e.name;
        fs::create_directories(real);
        if (e.device) {
            // create_directories returns quietly if the folder exists, so several ports can share
            // one parent.
            fs::create_directories(devices / "hw" / "parent");
            fs::create_directory_symlink(devices / "hw" / "parent", real / "device");
        }
        // Written with a trailing newline; the " 0 " row expects surrounding blanks not to save an
        // empty slot.
        if (e.type)
            std::ofstream(real / "type") << e.type << "\n";
        fs::create_directory_symlink(real, klass / e.name);
        // Expected entries are canonical real paths, so ttysWithADevice is checked for resolved
        // paths, not class names.
        if (e.listed)
            expected.push_back(fs::canonical(real).string());
    }
    std::sort(expected.begin(), expected.end());
    const auto listed = jvz::ttysWithADevice(klass.c_str());
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, expected);
}

// Rows cover ttys without a device link, empty slots of type 0, a device whose type file is absent
// or empty (still a port), and path order.
INSTANTIATE_TEST_SUITE_P(
    Rows, SerialInventoryClassFolder,
    testing::Values(
        ClassFolderRow{"NoDeviceAnywhere", {{"tty0", false, nullptr, false}, {"console", false, nullptr, false}}},
        ClassFolderRow{"VirtualConsolesAroundOneUsbPort",
                       {{"tty1", false, nullptr, false},
                        {"ttyACM0", true, nullptr, true},
                        {"ptmx", false, nullptr, false},
                        {"tty63", false, nullptr, false}}},
        ClassFolderRow{"EmptyPortSlotsLeftOut",
                       {{"ttyS0", true, "4", true}, {"ttyS1", true, "0", false}, {"ttyS2", true, " 0 ", false}}},
        ClassFolderRow{"DeviceLinkWithoutTypeIsAPort", {{"ttyUSB0", true, nullptr, true}, {"ttyUSB1", true, "", true}}},
        ClassFolderRow{
            "OrderOfTheDevicePaths",
            {{"ttyUSB1", true, nullptr, true}, {"ttyACM0", true, nullptr, true}, {"ttyUSB0", true, nullptr, true}}}),
    [](const testing::TestParamInfo<ClassFolderRow>& row) { return std::string(row.param.what); });

TEST(SerialInventoryClassFolderMissing, IsAnErrorNotAnEmptyList)
{
    // A missing class folder gives an empty optional, kept apart from a successful scan that finds
    // no ttys.
    EXPECT_FALSE(jvz::ttysWithADevice("/nonexistent/class/tty"));
}
