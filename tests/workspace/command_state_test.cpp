// Which command is enabled when: the table without any window.
#include "workspace/CommandState.h"
#include "workspace/LocalSelection.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace jvz;

namespace {

// Every test starts from this state, because an unwired command reads as off whatever its switch;
// with all commands wired, enabled() shows the switch alone.
CommandState wiredState()
{
    CommandState s;
    // Walks the indices 0 to kCommandCount-1 as Command values, the same range
    // EveryCommandHasAName checks, where Command::Count has no name.
    for (int i = 0; i < kCommandCount; ++i)
        s.setWired(static_cast<Command>(i));
    return s;
}

// Each row sets the session, the activity and the download selection before its steps run, so a
// step's result depends on those three inputs.
TEST(CommandState, TransferAndInformationSwitches)
{
    const struct {
        const char* name;
        bool ftpOpen;
        // Only 1 and 2 appear here. With activity 2, a refresh with true leaves a download that is
        // off still off, but keeps one that is already on.
        uint8_t activity;
        bool selection;
        std::function<void(CommandState&)> run;
        bool download;
        bool upload;
        bool info;
        bool drops;
    } cases[] = {
        {"as built", false, 1, true, [](CommandState&) {}, false, false, false, false},
        {"refresh without a session", false, 1, true, [](CommandState& s) { s.RefreshTransferCommands(true); }, false,
         false, false, false},
        {"refresh with a session", true, 1, true, [](CommandState& s) { s.RefreshTransferCommands(true); }, true, false,
         false, true},
        {"refresh with a session but no selection", true, 1, false,
         [](CommandState& s) { s.RefreshTransferCommands(true); }, false, false, false, true},
        {"refresh false switches off", true, 1, true,
         [](CommandState& s) {
             // The later false wins over the earlier true: the download and the drops both end up
             // off.
             s.RefreshTransferCommands(true);
             s.RefreshTransferCommands(false);
         },
         false, false, false, false},
        {"diagnostic leaves the download off", true, 2, true, [](CommandState& s) { s.RefreshTransferCommands(true); },
         false, false, false, false},
        {"diagnostic leaves the download on", true, 1, true,
         [](CommandState& s) {
             s.RefreshTransferCommands(true);
             // The activity changes only after the download is on, so the second refresh keeps it
             // on and the drops stay accepted.
             s.setActivity(2);
             s.RefreshTransferCommands(true);
         },
         true, false, false, true},
        {"diagnostic still switches off with false", true, 1, true,
         [](CommandState& s) {
             // Under activity 2 a refresh with false still switches the download and the drops
             // off, the same as under activity 1.
             s.RefreshTransferCommands(true);
             s.setActivity(2);
             s.RefreshTransferCommands(false);
         },
         false, false, false, false},
        {"terminal list focus", true, 1, true,
         [](CommandState& s) {
             s.RefreshTransferCommands(true);
             // Switching the download off on its own leaves the drops accepted, as the expected
             // row shows, while the upload refresh then switches the upload on.
             s.DisableDownloadCommand();
             s.RefreshUploadCommand();
         },
         false, true, false, true},
        {"upload refresh without a session changes nothing", false, 1, true,
         [](CommandState& s) { s.RefreshUploadCommand(); }, false, false, false, false},
        {"upload switched off only by its own switch", true, 1, true,
         [](CommandState& s) {
             // The upload, switched on here, survives the transfer refresh with false, which still
             // turns the drops off.
             s.RefreshUploadCommand();
             s.RefreshTransferCommands(false);
         },
         false, true, false, false},
        {"upload off", true, 1, true,
         [](CommandState& s) {
             s.RefreshUploadCommand();
             // With a session open, the upload refresh leaves the drops accepted even after the
             // upload itself is switched off.
             s.DisableUploadCommand();
         },
         false, false, false, true},
        {"information on and off", true, 1, true,
         [](CommandState& s) {
             // The last call wins: information ends up on, and it needs neither a session nor a
             // refresh.
             s.EnableTerminalInfoCommand();
             s.DisableTerminalInfoCommand();
             s.EnableTerminalInfoCommand();
         },
         false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh wired state for every row, so no row's steps carry over into the next.
        CommandState s = wiredState();
        s.setFtpSessionOpen(c.ftpOpen);
        s.setActivity(c.activity);
        s.setDownloadSelection(c.selection);
        c.run(s);
        EXPECT_EQ(s.enabled(Command::Download), c.download);
        // DownloadEnabled() must always agree with enabled(Command::Download).
        EXPECT_EQ(s.DownloadEnabled(), c.download);
        EXPECT_EQ(s.enabled(Command::Upload), c.upload);
        EXPECT_EQ(s.enabled(Command::TerminalInfo), c.info);
        EXPECT_EQ(s.dropsAccepted(), c.drops);
    }
}

// What the session's phases switch, and what they leave. Each row runs from two states, every item on and every item
// off: an item the phase sets has its value from both, an item it leaves ('-') keeps the one it had.
TEST(CommandState, SessionPhasesSwitchWhatTheyBeginAndLeaveTheRest)
{
    using Report = std::function<void(CommandState&)>;
    // Factories that return closures, so a row can hold a sequence of connection and FTP reports
    // to replay in order.
    const auto connection = [](ConnectionState state) { return [state](CommandState& s) { s.follow(state); }; };
    const auto ftp = [](FtpSessionState state) { return [state](CommandState& s) { s.follow(state); }; };
    using S = ConnectionState;
    using F = FtpSessionState;
    // The items, in the order of the expected texts: the icon bar's Connect and Disconnect shown pressed, the same
    // buttons switched on, the Terminal menu's Connect, Disconnect, application list, identification and
    // configuration file, the terminal list's BackFolder, the download, the upload.
    struct Item {
        Command command;
        // Picks which accessor pair the loop uses: setPressed/pressed for the icon bar's pressed
        // look, setSwitched/switchedOn for everything else.
        bool pressed;
    };
    // Twelve items; the position of each matches the character of each expected text.
    const Item items[] = {
        {Command::IconConnect, true},         {Command::IconDisconnect, true},  {Command::IconConnect, false},
        {Command::IconDisconnect, false},     {Command::Connect, false},        {Command::Disconnect, false},
        {Command::ApplicationList, false},    {Command::TerminalConfig, false}, {Command::TerminalInfo, false},
        {Command::TerminalBackFolder, false}, {Command::Download, false},       {Command::Upload, false},
    };
    const struct {
        const char* name;
        uint8_t activity;
        std::vector<Report> reports;
        // A '1' or '0' is the value the phase must give, and '-' means untouched. For example,
        // "connecting" "1--0--------" forces Connect pressed and the Disconnect button off, and
        // leaves the other ten as seeded.
        const char* expected; // pressed C D, buttons C D, menus C D list identification info, back, down, up
    } rows[] = {
        {"closed", 1, {connection(S::Closed)}, "011110------"},
        {"connect abandoned", 1, {connection(S::ConnectAbandoned)}, "01----------"},
        {"connect failed", 1, {connection(S::ConnectFailed)}, "01-1--------"},
        {"connecting", 1, {connection(S::Connecting)}, "1--0--------"},
        {"authorised", 1, {connection(S::Authorised)}, "---1--------"},
        {"connected straight to the FTP session", 1, {connection(S::Connected)}, "----011-----"},
        {"download running", 1, {connection(S::ActivityRunning)}, "10--011-0---"},
        {"diagnostic running", 2, {connection(S::ActivityRunning)}, "10--01--0---"},
        {"maintenance running", 3, {connection(S::ActivityRunning)}, "10--011-1---"},
        {"disconnecting", 1, {connection(S::Disconnecting)}, "--00--------"},
        {"entry missing once connecting",
         1,
         {connection(S::Connecting), connection(S::ConnectAbandoned)},
         "01-0--------"},
        {"closed after disconnecting", 1, {connection(S::Disconnecting), connection(S::Closed)}, "011110------"},
        {"FTP session opening", 1, {ftp(F::Opening)}, "---------1--"},
        {"FTP session open", 1, {ftp(F::Open)}, "---1---1----"},
        {"FTP session closed", 2, {ftp(F::Closed)}, "------0-0-00"},
    };
    for (const auto& row : rows) {
        // Running from both seeds is what makes '-' testable: a phase that wrote any fixed value
        // to an item would fail one of the two runs.
        for (bool before : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (before ? ", from all on" : ", from all off"));
            CommandState s = wiredState();
            s.setActivity(row.activity);
            // The activity and an open session are set before seeding, so the seeding overwrites
            // whatever those setters switch on the listed items.
            s.setFtpSessionOpen(true);
            for (const Item& item : items)
                item.pressed ? s.setPressed(item.command, before) : s.setSwitched(item.command, before);
            for (const Report& report : row.reports)
                report(s);
            // Stops the test if a row's text length differs from the item count, rather than
            // reading past either array.
            ASSERT_EQ(std::strlen(row.expected), std::size(items));
            for (size_t i = 0; i < std::size(items); ++i) {
                const Item& item = items[i];
                const char e = row.expected[i];
                // For "disconnecting" from all on, pressed Connect ('-') expects true and the
                // Connect button ('0') expects false.
                const bool want = e == '-' ? before : e == '1';
                const bool got = item.pressed ? s.pressed(item.command) : s.switchedOn(item.command);
                EXPECT_EQ(got, want) << (item.pressed ? "pressed " : "switched ") << commandName(item.command);
            }
        }
    }
}

// The drops come on through the transfer refresh; the FTP Closed report alone must take them away.
TEST(CommandState, ClosingTheFtpSessionRefusesDrops)
{
    CommandState s = wiredState();
    s.setFtpSessionOpen(true);
    s.RefreshTransferCommands(true);
    ASSERT_TRUE(s.dropsAccepted());
    s.follow(FtpSessionState::Closed);
    EXPECT_FALSE(s.dropsAccepted());
}

// Switches are set on first, showing that enabled() needs both the switch and the wiring; each
// command is checked before and after its own setWired.
TEST(CommandState, UnwiredCommandStaysOffWhateverItsSwitch)
{
    CommandState s;
    s.setFtpSessionOpen(true);
    s.setDownloadSelection(true);
    s.RefreshTransferCommands(true);
    s.EnableTerminalInfoCommand();
    for (Command c : {Command::Download, Command::TerminalInfo, Command::Connect, Command::HelpAbout}) {
        SCOPED_TRACE(std::string(commandName(c)));
        EXPECT_FALSE(s.enabled(c));
        s.setWired(c);
        EXPECT_TRUE(s.enabled(c));
    }
}

// Busy overrides every switch except Quit; clearing it gives back the switches as they were, here
// Connect on.
TEST(CommandState, BusyTurnsEveryCommandOffAndBack)
{
    CommandState s = wiredState();
    s.setBusy(true);
    // The quit stays on: asked while busy, it is refused with its reason, never silently.
    for (int i = 0; i < kCommandCount; ++i)
        EXPECT_EQ(s.enabled(static_cast<Command>(i)), static_cast<Command>(i) == Command::Quit)
            << commandName(static_cast<Command>(i));
    s.setBusy(false);
    EXPECT_TRUE(s.enabled(Command::Connect));
    EXPECT_TRUE(s.enabled(Command::Quit));
}

TEST(CommandState, StateAsBuilt)
{
    // The switch values as built, with every command wired.
    const CommandState s = wiredState();
    const struct {
        Command command;
        bool on;
    } rows[] = {
        {Command::Connect, true},
        {Command::Disconnect, false},
        {Command::Download, false},
        {Command::Upload, false},
        {Command::ApplicationList, false},
        {Command::TerminalConfig, false},
        {Command::TerminalInfo, false},
        {Command::Quit, true},
        {Command::ActivityDownload, true},
        {Command::ViewIconBar, true},
        {Command::HelpAbout, true},
        {Command::HelpGuide, true},
        {Command::CatalogDescription, false},
        {Command::CatalogCreate, false},
        {Command::CatalogFamily, false},
        {Command::PackAdd, false},
        {Command::PackCreate, true},
        {Command::PackReset, false},
        {Command::ContextCopy, true},
        {Command::ContextDelete, true},
        {Command::ContextRefresh, true},
        {Command::LocalDelFile, false},
        {Command::LanguageEnglish, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(s.enabled(r.command), r.on) << commandName(r.command);
}

TEST(CommandState, EveryCommandHasAName)
{
    for (int i = 0; i < kCommandCount; ++i)
        EXPECT_FALSE(commandName(static_cast<Command>(i)).empty()) << i;
    // Command::Count marks the end of the range, so its name is empty.
    EXPECT_TRUE(commandName(Command::Count).empty());
}

// The local list's part: what a selection offers, what a listing change takes away, and the catalogue menu,
// which serves the local list only.
TEST(CommandState, LocalSelectionListingAndTheCatalogueMenu)
{
    // The marked catalogue list sets every flag the local list offers.
    LocalSelectionFlags catalogue; // a marked catalogue list under a single product's filter
    catalogue.delFile = catalogue.contextCopy = catalogue.packAdd = true;
    catalogue.packReset = true;
    catalogue.catalog = catalogue.catalogDescription = catalogue.catalogCreate = catalogue.catalogFamily = true;
    catalogue.download = true;
    // The copy differs only by creation and family, which are off.
    LocalSelectionFlags everyProduct = catalogue; // the same under "*.*"
    everyProduct.catalogCreate = everyProduct.catalogFamily = false;
    const LocalSelectionFlags nothing;
    const auto offer = [](const LocalSelectionFlags& f) { return [f](CommandState& s) { s.setLocalSelection(f); }; };
    // Chains two steps in order, first then next, so rows can build sequences.
    const auto then = [](std::function<void(CommandState&)> first, std::function<void(CommandState&)> next) {
        return [first, next](CommandState& s) {
            first(s);
            next(s);
        };
    };
    const auto listing = [](LocalListingChange change) {
        return [change](CommandState& s) { s.localListingChanged(change); };
    };
    const auto menuOn = [](MenuList list) { return [list](CommandState& s) { s.setMenuList(list); }; };

    const struct {
        const char* name;
        std::function<void(CommandState&)> run;
        bool delFile;   // Toolbar1 "DelFile"
        bool del;       // MNU_ContextuelDelete
        bool copy;      // MNU_ContextuelCopy
        bool describe;  // MNU_Catalog_description, and the catalogue list file with it
        bool create;    // MNU_Catalog_create and MNU_Catalog_family
        bool packReset; // MNU_CatalogPack_Reset
        // The menu itself, separate from its entries. FiltersEdited and the terminal list's menu
        // switch it off; only a new local selection brings it back, not
        // setMenuList(MenuList::Local).
        bool menu;      // MNU_Catalog
    } cases[] = {
        {"as built", [](CommandState&) {}, false, true, true, false, false, false, true},
        {"a marked catalogue list", offer(catalogue), true, true, true, true, true, true, true},
        {"a catalogue list under every product's filter", offer(everyProduct), true, true, true, true, false, true,
         true},
        {"nothing chosen leaves the pack reset as it was", then(offer(catalogue), offer(nothing)), false, false, false,
         false, false, true, false},
        {"a folder opening", then(offer(catalogue), listing(LocalListingChange::Opening)), true, true, true, false,
         false, true, true},
        {"back a folder", then(offer(catalogue), listing(LocalListingChange::Back)), false, false, true, false, false,
         true, true},
        {"the filters edited", then(offer(catalogue), listing(LocalListingChange::FiltersEdited)), true, true, true,
         false, false, true, false},
        {"a filter picked", then(offer(catalogue), listing(LocalListingChange::FilterPicked)), true, true, true, false,
         false, true, true},
        {"a new listing", then(offer(catalogue), listing(LocalListingChange::Shown)), false, false, false, true, true,
         true, true},
        {"the terminal list's menu", then(offer(catalogue), menuOn(MenuList::Terminal)), true, true, true, true, true,
         true, false},
        {"the local selection gives the menu back",
         then(then(offer(catalogue), menuOn(MenuList::Terminal)), offer(catalogue)), true, true, true, true, true, true,
         true},
        {"the local list's menu after an edit: the selection is still to come",
         then(then(offer(catalogue), listing(LocalListingChange::FiltersEdited)), menuOn(MenuList::Local)), true, true,
         true, false, false, true, false},
        {"busy: the entries go off, the menu stays", then(offer(catalogue), [](CommandState& s) { s.setBusy(true); }),
         false, false, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommandState s = wiredState();
        c.run(s);
        EXPECT_EQ(s.enabled(Command::LocalDelFile), c.delFile);
        EXPECT_EQ(s.enabled(Command::ContextDelete), c.del);
        EXPECT_EQ(s.enabled(Command::ContextCopy), c.copy);
        EXPECT_EQ(s.enabled(Command::CatalogDescription), c.describe);
        // The catalogue list file follows the description entry, so both are checked against the
        // same column.
        EXPECT_EQ(s.enabled(Command::CatalogList), c.describe);
        EXPECT_EQ(s.enabled(Command::CatalogCreate), c.create);
        EXPECT_EQ(s.enabled(Command::CatalogFamily), c.create);
        EXPECT_EQ(s.enabled(Command::PackReset), c.packReset);
        EXPECT_EQ(s.catalogueMenuEnabled(), c.menu);
    }
}

// The selection's download offer, and the pick that withdraws it with the drops.
TEST(CommandState, LocalSelectionDownloadOffer)
{
    LocalSelectionFlags marked;
    marked.download = true;
    CommandState s = wiredState();
    s.setFtpSessionOpen(true);
    // The selection's download flag becomes downloadSelection(), which the transfer refresh then
    // needs to switch the download on.
    s.setLocalSelection(marked);
    s.RefreshTransferCommands(true);
    EXPECT_TRUE(s.downloadSelection());
    EXPECT_TRUE(s.enabled(Command::Download));
    EXPECT_TRUE(s.dropsAccepted());

    // Opening a folder leaves both the download and the drops as they were.
    s.localListingChanged(LocalListingChange::Opening);
    EXPECT_TRUE(s.enabled(Command::Download)) << "only a pick withdraws it";
    // A filter pick withdraws the download and the drops together, without a refresh.
    s.localListingChanged(LocalListingChange::FilterPicked);
    EXPECT_FALSE(s.enabled(Command::Download));
    EXPECT_FALSE(s.dropsAccepted());

    // The selection flag is cleared by a new selection, not by the pick; the refresh with false
    // follows only so the read comes from a settled state.
    s.setLocalSelection(LocalSelectionFlags{});
    s.RefreshTransferCommands(false);
    EXPECT_FALSE(s.downloadSelection());
}

} // namespace
