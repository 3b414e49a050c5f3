/*
 * Builds a read-only Terminal Information dialog whose layout is given in twips and converted to
 * pixels. The constructor creates six tabs and only the first row, a label and a text, on the
 * first tab. init then copies the language, labels the tabs and disables every tab but the first.
 * It also calls ShowInformationTab, which builds the remaining rows, sizes the tab control and
 * window to them and fills the texts from the shared TerminalInfoFields. The setters only write to
 * those fields, so values set after init appear only when ShowInformationTab runs again.
 */
#include "session/ui/frmTerminalInfo.h"

#include "core/TerminalSession.h"
#include "core/ui/GetAllFormLabel.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <cmath>

namespace jvz {

namespace {

// The layout is designed in twips; the screen has 15 twips to a pixel.
int px(int twips)
{
    // For example 4965 twips become 331 pixels and 4680 become 312.
    return static_cast<int>(std::lround(twips / 15.0));
}

constexpr int kClientWidth = 4965;
constexpr int kClientHeight = 4680;
constexpr int kTabTop = 150;
constexpr int kTabMargin = 130; // the tab control is this much narrower than the window
constexpr int kRowTop = 960;
constexpr int kRowHeight = 285;
constexpr int kRowGap = 200;
constexpr int kLabelLeft = 240;
constexpr int kLabelWidth = 1935;
constexpr int kTextLeft = 2280;
constexpr int kTextWidth = 1335;
constexpr int kTabBottomMargin = 300;
constexpr int kWindowBottomMargin = 550;

// These captions are replaced in InitTabs by the labels "SSTab0" to "SSTab5".
const char* const kTabDesignCaptions[frmTerminalInfo::kTabCount] = {"Information", "General", "Readers",
                                                                    "Modem",       "Display", "Extensions"};

int rowTop(int row)
{
    // Rows are 485 twips apart: row 1 is at 960, row 2 at 1445 and row 3 at 1930.
    return kRowTop + (row - 1) * (kRowHeight + kRowGap);
}

// The design's row tops count from the tab control's top, its tabs included; a page here starts below the tabs.
int pageTop(const QTabWidget& tabs, int row)
{
    // For row 1 this is px(960) = 64 pixels less the height of the tab bar.
    return px(rowTop(row)) - tabs.tabBar()->sizeHint().height();
}

} // namespace

// The fields are kept by reference, so they must outlive the dialog.
frmTerminalInfo::frmTerminalInfo(TerminalInfoFields& fields, QWidget* parent) : QDialog(parent), m_fields(fields)
{
    setObjectName(QStringLiteral("frmTerminalInfo"));
    setWindowTitle(QStringLiteral("Terminal Information"));
    // The size is 331 by 312 pixels until ShowInformationTab sizes the window to the rows.
    resize(px(kClientWidth), px(kClientHeight));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    for (const char* caption : kTabDesignCaptions) {
        auto* page = new QWidget(m_tabs);
        m_tabs->addTab(page, QString::fromLatin1(caption));
    }

    QWidget* info = m_tabs->widget(0);
    auto* label = new QLabel(QStringLiteral("Label1"), info);
    label->setObjectName(QStringLiteral("Label1"));
    // Every label shares the object name "Label1" and every text "Text1". Rows differ only in this
    // "index" property.
    label->setProperty("index", 1);
    label->setGeometry(px(kLabelLeft), pageTop(*m_tabs, 1), px(kLabelWidth), px(kRowHeight));
    auto* text = new QLineEdit(info);
    text->setObjectName(QStringLiteral("Text1"));
    text->setProperty("index", 1);
    text->setReadOnly(true);
    text->setGeometry(px(kTextLeft), pageTop(*m_tabs, 1), px(kTextWidth), px(kRowHeight));
    m_labels = {label};
    m_texts = {text};
    // The tab control sits 10 pixels down and is 322 by 302 pixels.
    m_tabs->setGeometry(0, px(kTabTop), px(kClientWidth - kTabMargin), px(kClientHeight - kTabTop));
}

void frmTerminalInfo::init(const MBLanguages& language)
{
    // The language is copied first because InitTabs and ShowInformationTab both read m_language.
    InitLanguage(language);
    InitTabs();
    ShowInformationTab();
    m_tabs->setCurrentIndex(0);
}

void frmTerminalInfo::InitLanguage(const MBLanguages& language)
{
    // The dialog keeps its own copy of the caller's language.
    m_language.Copy(language);
    GetAllFormLabel(m_language, *this, KindAll, true);
}

void frmTerminalInfo::InitTabs()
{
    for (int n = 0; n < kTabCount; ++n) {
        // The keys run "SSTab0", "SSTab1" and so on, one per tab.
        m_tabs->setTabText(n, m_language.GetFormLabel(QStringLiteral("SSTab") + QString::number(n)));
        // Only the information tab has anything to show.
        if (n > 0)
            m_tabs->setTabEnabled(n, false);
    }
}

void frmTerminalInfo::ShowInformationTab()
{
    m_tabs->setCurrentIndex(0);
    QWidget* info = m_tabs->widget(0);

    // A second init rebuilds the rows instead of adding more.
    while (m_labels.size() > 1)
        delete m_labels.takeLast();
    while (m_texts.size() > 1)
        delete m_texts.takeLast();

    // Rows start at 2, because row 1 already exists.
    for (int i = 2; i <= kRowCount; ++i) {
        auto* label = new QLabel(QStringLiteral("Label%1").arg(i), info);
        label->setObjectName(QStringLiteral("Label1"));
        label->setProperty("index", i);
        label->setGeometry(px(kLabelLeft), pageTop(*m_tabs, i), px(kLabelWidth), px(kRowHeight));
        label->setVisible(true);
        m_labels.append(label);

        // The initial text, such as "Text2", is replaced by the field values below.
        auto* text = new QLineEdit(QStringLiteral("Text%1").arg(i), info);
        text->setObjectName(QStringLiteral("Text1"));
        text->setProperty("index", i);
        text->setReadOnly(true);
        text->setGeometry(px(kTextLeft), pageTop(*m_tabs, i), px(kTextWidth), px(kRowHeight));
        text->setVisible(true);
        m_texts.append(text);
    }

    // With six rows, for example, rowTop gives 3385 twips, the tab control is 3970 twips (265 px)
    // high and the window 4520 twips (301 px).
    const int tabHeight = rowTop(kRowCount) + kRowHeight + kTabBottomMargin;
    const int windowHeight = tabHeight + kWindowBottomMargin;
    // The tab control lies wholly inside the window, a little below its top.
    m_tabs->setGeometry(0, px(kTabTop), px(width() * 15 - kTabMargin), px(tabHeight));
    // Only the height changes, and the width stays as it was.
    resize(width(), px(windowHeight));

    // The row labels are read from keys such as "Label12" for row 2. Row 1's label is not set
    // here.
    for (int i = 2; i <= kRowCount; ++i)
        m_labels[i - 1]->setText(m_language.GetFormLabel(QStringLiteral("Label1") + QString::number(i)));

    // The values go in row order, so row 1 shows the constructor code and row 6 the terminal
    // number.
    const QString values[kRowCount] = {m_fields.constructorCode(), m_fields.ProductCodeTerminal(),
                                       m_fields.bootVersion(),     m_fields.protocolVersion(),
                                       m_fields.contractNumber(),  m_fields.terminalNumber()};
    for (int i = 0; i < kRowCount; ++i)
        m_texts[i]->setText(values[i]);
}

// This updates the shared fields only; the dialog shows the new value on its next
// ShowInformationTab.
void frmTerminalInfo::SetConstructorCode(const QString& value)
{
    m_fields.SetConstructorCode(value);
}

// The value is read straight from the shared fields, not from the dialog's text boxes.
QString frmTerminalInfo::ProductCodeTerminal() const
{
    return m_fields.ProductCodeTerminal();
}

void frmTerminalInfo::SetProductCode(const QString& value)
{
    m_fields.SetProductCode(value);
}

void frmTerminalInfo::SetBootVersion(const QString& value)
{
    m_fields.SetBootVersion(value);
}

void frmTerminalInfo::SetProtocolVersion(const QString& value)
{
    m_fields.SetProtocolVersion(value);
}

void frmTerminalInfo::SetContractNumber(const QString& value)
{
    m_fields.SetContractNumber(value);
}

void frmTerminalInfo::SetTerminalNumber(const QString& value)
{
    m_fields.SetTerminalNumber(value);
}

// The RAM and flash sizes are stored in the fields, but no row of the dialog shows them.
void frmTerminalInfo::SetRamSize(const QString& value)
{
    m_fields.SetRamSize(value);
}

void frmTerminalInfo::SetFlashSize(const QString& value)
{
    m_fields.SetFlashSize(value);
}

} // namespace jvz
