/*
 * Lists the machine's serial ports and resets USB ones. The udev inventory lists /sys/class/tty
 * entries that have a device link and a non-zero type (ttysWithADevice), opens each through udev,
 * and gathers raw facts (readFacts). describeTty then turns those facts into a SerialPort with a
 * node, an instance ID and a friendly name. The fixed inventory returns a set list or a failure,
 * and WithStandInPort appends a pty entry to another inventory's list. LinuxUsbDeviceResetter
 * sends USBDEVFS_RESET to a port's node below /dev/bus/usb.
 */
#include "platform/SerialPortInventory.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <libudev.h>
#include <linux/usbdevice_fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jvz {

namespace {

std::string trimmed(std::string_view text)
{
    // Narrows the view from both ends and copies once, so " 0\n" becomes "0", the form the type
    // checks compare against.
    const auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

bool isControl(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Only ASCII control bytes and DEL count; bytes above 0x7f (such as UTF-8 sequences) pass
    // through unchanged.
    return u < 0x20 || u == 0x7f;
}

// The model text sits in front of "(ttyX)", so its own parentheses would hide the port name.
std::string modelText(std::string_view raw)
{
    std::string out;
    for (char c : raw) {
        if (c == '(' || c == ')')
            continue;
        // Parentheses are dropped and control bytes become spaces, so "Modem (v2)\n" ends up as
        // "Modem v2".
        out += isControl(c) ? ' ' : c;
    }
    return trimmed(out);
}

// A device-supplied serial ends up inside a backslash-separated instance ID.
std::string instanceIdPart(std::string_view raw)
{
    std::string out = trimmed(raw);
    for (char& c : out) {
        // A backslash or control byte becomes '_', so a serial "AB\CD" yields "AB_CD" and adds no
        // extra separator to the instance ID.
        if (c == '\\' || isControl(c))
            c = '_';
    }
    return out;
}

std::string upperHex(std::string_view raw)
{
    std::string out = trimmed(raw);
    // Only uppercases the trimmed text, with no check that it is hex: "2e8a" becomes "2E8A".
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string attribute(udev_device* device, const char* name)
{
    const char* value = udev_device_get_sysattr_value(device, name);
    // A missing attribute and an empty one look the same to every caller.
    return value ? std::string(value) : std::string();
}

// busnum/devnum name the node below /dev/bus/usb when udev reports no DEVNAME.
std::string busNodeFromNumbers(const std::string& busnum, const std::string& devnum)
{
    const auto parse = [](const std::string& text, int& out) {
        const std::string t = trimmed(text);
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        // The whole trimmed text must be a number from 1 to 999, which keeps the %03d fields three
        // digits wide; "1" and "5" give /dev/bus/usb/001/005, and anything else gives an empty
        // node.
        return ec == std::errc() && end == t.data() + t.size() && out >= 1 && out <= 999;
    };
    int bus = 0;
    int dev = 0;
    if (!parse(busnum, bus) || !parse(devnum, dev))
        return {};
    char node[32];
    // The longest result is the 13-character prefix plus 3 + 1 + 3 digits, well inside 32 bytes.
    std::snprintf(node, sizeof node, "/dev/bus/usb/%03d/%03d", bus, dev);
    return node;
}

TtyFacts readFacts(udev_device* device)
{
    TtyFacts facts;
    if (const char* name = udev_device_get_sysname(device))
        facts.sysName = name;
    if (const char* node = udev_device_get_devnode(device))
        facts.devNode = node;
    // describeTty rejects a tty without a parent, so this must be filled in before the facts are
    // described.
    facts.hasParent = udev_device_get_parent(device) != nullptr;
    if (const char* type = udev_device_get_sysattr_value(device, "type"))
        facts.portType = type;
    if (const char* model = udev_device_get_property_value(device, "ID_MODEL_FROM_DATABASE"))
        facts.modelHint = model;
    // access() checks read and write rights at scan time only; an open later may still fail.
    facts.canOpen = !facts.devNode.empty() && ::access(facts.devNode.c_str(), R_OK | W_OK) == 0;

    // Owned by the tty device; freed with it.
    if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device")) {
        TtyFacts::Usb u;
        u.vendorId = attribute(usb, "idVendor");
        u.productId = attribute(usb, "idProduct");
        u.serial = attribute(usb, "serial");
        u.product = attribute(usb, "product");
        if (const char* name = udev_device_get_sysname(usb))
            u.busPath = name;
        if (const char* node = udev_device_get_devnode(usb))
            u.busNode = node;
        else
            u.busNode = busNodeFromNumbers(attribute(usb, "busnum"), attribute(usb, "devnum"));
        facts.usb = std::move(u);
    }
    return facts;
}

// One deleter type serves both unique_ptr kinds through its two overloads.
struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

} // namespace

std::optional<SerialPort> describeTty(const TtyFacts& facts)
{
    // A nameless or parentless tty is not a port, and type "0" marks an empty serial-core slot.
    if (facts.sysName.empty() || !facts.hasParent)
        return std::nullopt;
    if (facts.portType && trimmed(*facts.portType) == "0")
        return std::nullopt;

    SerialPort port;
    port.deviceName = facts.sysName;
    // Falls back to /dev/ plus the system name when udev reported no node.
    port.deviceNode = facts.devNode.empty() ? "/dev/" + facts.sysName : facts.devNode;
    port.canOpen = facts.canOpen;

    std::string model;
    if (facts.usb) {
        const TtyFacts::Usb& usb = *facts.usb;
        port.isUsb = true;
        port.usbVendorId = upperHex(usb.vendorId);
        port.usbProductId = upperHex(usb.productId);
        port.usbSerial = trimmed(usb.serial);
        port.usbBusPath = trimmed(usb.busPath);
        port.usbBusNode = usb.busNode;
        // Every tty of one device shares the ID; the bus path stands in for a missing serial number.
        std::string serial = instanceIdPart(usb.serial);
        if (serial.empty())
            serial = instanceIdPart(usb.busPath);
        if (serial.empty())
            serial = facts.sysName;
        // For example, vendor "2e8a", product "000a" and serial "E66" give
        // USB\VID_2E8A&PID_000A\E66.
        port.instanceId = "USB\\VID_" + port.usbVendorId + "&PID_" + port.usbProductId + "\\" + serial;
        model = modelText(usb.product);
    } else {
        port.instanceId = "SERIAL\\" + facts.sysName;
    }
    // The model comes from the USB product string, then the hardware database hint, then generic
    // text.
    if (model.empty())
        model = modelText(facts.modelHint);
    if (model.empty())
        model = port.isUsb ? "USB serial port" : "Serial port";
    // For example "Modem (ttyACM0)"; modelText has removed parentheses, so the last pair always
    // holds the port name.
    port.friendlyName = model + " (" + facts.sysName + ")";
    return port;
}

// A libudev scan of the class would read every virtual console and pty again on each call; these are passed
// over on their missing link alone, so a scan costs what the machine's real ports cost.
std::optional<std::vector<std::string>> ttysWithADevice(const char* classFolder)
{
    DIR* folder = ::opendir(classFolder);
    // Only a folder that cannot be opened fails the listing; entries that cannot be read are
    // skipped one by one.
    if (!folder)
        return std::nullopt;
    std::vector<std::string> paths;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string link = std::string(classFolder) + "/" + entry->d_name;
        struct stat st {};
        // stat follows the link; a tty with no device link (a virtual console or pty) is dropped
        // here.
        if (::stat((link + "/device").c_str(), &st) != 0)
            continue;
        // The serial core's "0": a port slot with no hardware (most ttyS of a PC).
        char type[8] = {};
        if (const int fd = ::open((link + "/type").c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
            // At most 7 bytes are read, leaving the array NUL-terminated; a missing or unreadable
            // type file keeps the entry.
            const ssize_t n = ::read(fd, type, sizeof type - 1);
            ::close(fd);
            if (n > 0 && trimmed(std::string_view(type, static_cast<std::size_t>(n))) == "0")
                continue;
        }
        char resolved[PATH_MAX];
        // realpath yields the /sys/devices path that udev_device_new_from_syspath takes; an entry
        // that cannot be resolved is dropped.
        if (::realpath(link.c_str(), resolved))
            paths.emplace_back(resolved);
    }
    ::closedir(folder);
    // Sorting keeps the port order the same from one call to the next.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::optional<SerialPort> findSerialPort(const std::vector<SerialPort>& ports, std::string_view name)
{
    for (const SerialPort& port : ports) {
        // Either form matches, "ttyACM0" or "/dev/ttyACM0", and the first port found wins.
        if (port.deviceName == name || port.deviceNode == name)
            return port;
    }
    return std::nullopt;
}

std::optional<std::vector<SerialPort>> UdevSerialPortInventory::ports()
{
    // Cleared first, so after a call the error describes only that call.
    m_lastError.clear();
    std::unique_ptr<udev, UdevDeleter> context(udev_new());
    if (!context) {
        m_lastError = std::string("cannot reach udev: ") + std::strerror(errno);
        return std::nullopt;
    }
    const std::optional<std::vector<std::string>> ttys = ttysWithADevice("/sys/class/tty");
    if (!ttys) {
        m_lastError = "cannot list the tty devices";
        return std::nullopt;
    }
    std::vector<SerialPort> found;
    for (const std::string& path : *ttys) {
        // Each device is released at the end of its loop pass, together with the USB parent
        // readFacts borrowed from it.
        std::unique_ptr<udev_device, UdevDeleter> device(udev_device_new_from_syspath(context.get(), path.c_str()));
        if (!device)
            continue; // gone since the listing
        if (auto port = describeTty(readFacts(device.get())))
            found.push_back(std::move(*port));
    }
    return found;
}

std::optional<std::vector<SerialPort>> FixedSerialPortInventory::ports()
{
    // m_unavailable makes the fixed list fail the same way the real scan does.
    if (m_unavailable)
        return std::nullopt;
    return m_ports;
}

const char* describe(UsbResetOutcome outcome)
{
    switch (outcome) {
    case UsbResetOutcome::Done:
        return "reset";
    case UsbResetOutcome::NotUsb:
        return "not a USB device";
    case UsbResetOutcome::NotPermitted:
        return "reset not permitted";
    case UsbResetOutcome::Failed:
        return "reset failed";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

UsbResetOutcome LinuxUsbDeviceResetter::reset(const SerialPort& port, std::string* error)
{
    const auto fail = [error](UsbResetOutcome outcome, std::string why) {
        if (error)
            *error = std::move(why);
        return outcome;
    };
    // Without a recorded bus node there is nothing to reset, even on a USB port.
    if (!port.isUsb || port.usbBusNode.empty())
        return fail(UsbResetOutcome::NotUsb, port.deviceName + " is not on USB");
    // Only a USB device node may receive the request; a tty or anything else never does.
    constexpr std::string_view busRoot = "/dev/bus/usb/";
    const std::string& node = port.usbBusNode;
    // The prefix check and the ".." ban together keep the path inside /dev/bus/usb.
    if (node.compare(0, busRoot.size(), busRoot) != 0 || node.find("..") != std::string::npos)
        return fail(UsbResetOutcome::NotPermitted, node + " is not a USB device node");

    const int fd = ::open(node.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(UsbResetOutcome::NotPermitted, node + ": " + std::strerror(errno));
    const int rc = ::ioctl(fd, USBDEVFS_RESET, 0);
    // Saved because close() may overwrite errno before the message is built.
    const int savedErrno = errno;
    ::close(fd);
    if (rc < 0)
        return fail(UsbResetOutcome::Failed, node + ": " + std::strerror(savedErrno));
    return UsbResetOutcome::Done;
}

std::optional<std::vector<SerialPort>> WithStandInPort::ports()
{
    std::optional<std::vector<SerialPort>> ports = m_machine.ports();
    if (!ports)
        return ports;
    SerialPort pty;
    pty.deviceName = m_pty;
    pty.deviceNode = "/dev/" + m_pty;
    pty.friendlyName = "Simulated terminal (" + m_pty + ")";
    pty.instanceId = "SERIAL\\" + m_pty;
    struct stat st {};
    // Openable only for a pts/ name whose node exists as a character device; any other name is
    // listed but marked closed.
    pty.canOpen = m_pty.rfind("pts/", 0) == 0 && ::stat(pty.deviceNode.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
    ports->push_back(std::move(pty));
    return ports;
}

} // namespace jvz
