#include "widgets/app_theme.h"

#include "core/app_colors.h"
#include "widgets/focus_ring.h"
#include "widgets/look_style.h"
#include "widgets/style_look.h"

#include <QApplication>
#include <QStringList>

namespace {

QString hex(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

QPalette paletteFor(const ThemeShades &s)
{
    QPalette p;
    p.setColor(QPalette::Window, s.background);
    p.setColor(QPalette::WindowText, s.text);
    p.setColor(QPalette::Base, s.card);
    p.setColor(QPalette::AlternateBase, s.tile);
    p.setColor(QPalette::Text, s.text);
    p.setColor(QPalette::PlaceholderText, s.hint);
    p.setColor(QPalette::Button, s.dark ? s.card : s.background);
    p.setColor(QPalette::ButtonText, s.text);
    p.setColor(QPalette::BrightText, s.onFill);
    p.setColor(QPalette::Highlight, AppColors::appBrandColor);
    p.setColor(QPalette::HighlightedText, s.onFill);
    p.setColor(QPalette::Link, AppColors::appBrandColor);
    p.setColor(QPalette::ToolTipBase, s.card);
    p.setColor(QPalette::ToolTipText, s.text);
    p.setColor(QPalette::Mid, s.border);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, s.disabled);
    return p;
}

QString looks();

QString styleSheetFor()
{
    const QString brand = hex(AppColors::appBrandColor);
    QString css = QStringLiteral(R"(
QFrame[role="appBar"] { padding: 0 0 1px 0; }
QFrame[role="card"], QFrame[role="tile"], QFrame[role="dialogCard"] { padding: 0; }

QLabel[role="title"] { font-size: 18px; font-weight: 500; }

QLineEdit, QTextEdit, QPlainTextEdit { padding: 11px 13px; }
QTextEdit, QPlainTextEdit { background: transparent; }
QSpinBox, QDoubleSpinBox, QDateEdit { padding: 11px 13px; }
QComboBox { combobox-popup: 0; }

QListView, QTreeView, QTableView { border: none; }
QScrollArea { background: transparent; border: none; }
)");
    css += looks();
    const QList<std::pair<QString, QString>> values = {
        {QStringLiteral("%brand"), brand},
        {QStringLiteral("%red"), hex(AppColors::appRed)},
        {QStringLiteral("%grey"), hex(AppColors::grey)},
    };
    for (const auto &[key, value] : values)
        css.replace(key, value);
    return css;
}

// The states in which a rule above names a widget more closely than a screen's look does: a shared
// rule of the same weight gives way to the look, which comes after it.
QStringList statesOf(const QString &selector)
{
    const QString widget = selector.section(QLatin1Char(' '), -1);
    if (widget.startsWith(QLatin1String("QLineEdit")) || widget.startsWith(QLatin1String("QPlainTextEdit")) ||
        widget.startsWith(QLatin1String("QTextEdit")))
        return {QString(), QStringLiteral(":focus")};
    return {QString()};
}

// A look that holds in every state of its widget, as a widget's own style sheet did: the shared
// rules for hover, press, focus and refused input do not show through it.
QString inEveryState(const QString &selectors, const QString &body)
{
    QStringList all;
    for (const QString &part : selectors.split(QLatin1Char(','))) {
        const QString selector = part.trimmed();
        for (const QString &state : statesOf(selector))
            all << selector + state;
    }
    return all.join(QStringLiteral(", ")) + QStringLiteral(" { ") + body + QStringLiteral(" }\n");
}

// The shop's screens: its forms' fields, buttons and boxes, framed and filled in the tone of the
// document or party they are about.
QString shopLooks()
{
    QString css;
    // Fields: a little taller than the books' fields, their text a pixel further in while typed in,
    // where their frame is wider (a box's, the style's).
    css += QStringLiteral(
        "QLineEdit[look=\"formField\"], QPlainTextEdit[look=\"formField\"] { padding: 8px 10px; }\n"
        "QLineEdit[look=\"formField\"]:focus, QPlainTextEdit[look=\"formField\"]:focus { padding: 9px 11px; "
        "}\n");
    css += QStringLiteral("QLineEdit[look=\"formField\"][small=\"true\"] { font-size: 12px; }\n");
    // The search field of a list of documents.
    css += QStringLiteral("QLineEdit[look=\"listSearch\"] { padding: 1px 7px; }\n"
                          "QLineEdit[look=\"listSearch\"]:focus { padding: 2px 8px; }\n");
    css += QStringLiteral("QLabel[look=\"newProductNote\"] { font-style: italic; padding-top: 6px; }\n");
    // Boxes washed with a tone: the style draws the tone, the sheet keeps their borders' widths.
    css +=
        QStringLiteral("QFrame[look=\"tintedBox\"], QFrame[look=\"itemRow\"], QFrame[look=\"returnSummary\"] "
                       "{ padding: 1px; }\n");
    // Cards and boxes of the theme's card colour.
    css += QStringLiteral(
        "QFrame[look=\"summaryCard\"], QFrame[look=\"statCard\"], QFrame[look=\"summaryPanel\"], "
        "QFrame[look=\"returnLine\"], QFrame[look=\"lowStockRow\"] { padding: 1px; }\n"
        "QFrame[look=\"returnLine\"][done=\"true\"] { padding: 0; }\n"
        "QFrame[look=\"returnLine\"][chosen=\"true\"] { padding: 2px; }\n"
        "QFrame[look=\"pickerBar\"] { padding: 0; }\n");
    // Small labels on a fill, which the style paints: badges and tags.
    css += QStringLiteral("QLabel[look=\"lowStockBadge\"] { padding: 2px 6px; }\n"
                          "QLabel[look=\"stockTag\"], QLabel[look=\"lowStockTag\"], "
                          "QLabel[look=\"returnableBadge\"] { padding: 3px 8px; }\n");
    return css;
}

// The looks of the books' screens and the application's dialogs, chosen by object names and dynamic
// properties; screen names lead where two screens give the same name to different parts.
QString pageLooks()
{
    QString css;
    // The books' text fields, their text a pixel further in while typed in, where their frame is
    // wider.
    css += QStringLiteral(
        "QLineEdit[look=\"bookField\"], QPlainTextEdit[look=\"bookField\"] { padding: 7px 9px; }\n"
        "QLineEdit[look=\"bookField\"]:focus, QPlainTextEdit[look=\"bookField\"]:focus { padding: 8px 10px; "
        "}\n");
    // Lists whose rows draw everything themselves, on the page's background.
    css += QStringLiteral("QListView[look=\"clear\"] { background: transparent; }\n");
    // Texts whose size and weight the page picks; their colour is their `ink`.
    css += QStringLiteral("QLabel[look=\"caption\"] { font-size: 13px; }\n"
                          "QLabel[look=\"fieldCaption\"] { font-weight: 500; }\n");

    // The ledger's home: its summary, figures, filter and search.
    css += QStringLiteral("QFrame[look=\"outlinedSummary\"] { padding: 1px; }\n"
                          "QLabel[look=\"bigFigure\"] { font-size: 19px; "
                          "font-weight: bold; }\n");

    // A person's page: the card of who it is, the balance in its tone, the wallet filter.
    css += QStringLiteral("QFrame[look=\"infoCard\"] { padding: 1px; }\n"
                          "QLabel[look=\"personName\"] { font-size: 18px; font-weight: 600; }\n"
                          "QLabel[look=\"balanceCaption\"] { font-size: 16px; font-weight: 600; }\n"
                          "QLabel[look=\"balanceValue\"] { font-size: 22px; font-weight: bold; }\n");
    css += QStringLiteral("QFrame[look=\"balanceCard\"] { padding: 1px; }\n");

    // The book's page: the summary with its views and figures, the wallet tiles, the filter chips,
    // the search and the buttons beside it.
    css += QStringLiteral("QFrame[look=\"plainSummary\"], QFrame[look=\"filterPanel\"] { padding: 0; }\n"
                          "QFrame[look=\"walletTile\"] { padding-left: 4px; }\n"
                          "QLabel[look=\"walletTileName\"] { font-size: 12px; font-weight: 600; }\n"
                          "QLabel[look=\"walletTileBalance\"] { font-size: 13px; font-weight: bold; }\n");
    for (int size = 11; size <= 14; ++size)
        css +=
            QStringLiteral("QLabel[figureSize=\"%1\"] { font-size: %1px; font-weight: bold; }\n").arg(size);
    css += QStringLiteral("QLineEdit[look=\"searchField\"] { padding: 6px 9px; }\n");

    // The entry form: the kind switch and the strips' search, which keeps its text a pixel further
    // in while typed in, unless refused.
    css += QStringLiteral("QFrame[look=\"kindSwitch\"] { padding: 1px; }\n"
                          "QLineEdit[look=\"stripSearch\"] { padding: 5px 9px; font-size: 13px; }\n"
                          "QLineEdit[look=\"stripSearch\"]:focus { padding: 6px 10px; }\n"
                          "QLineEdit[look=\"stripSearch\"][error=\"true\"]:focus { padding: 5px 9px; }\n");

    // The wallets' total, in its tone.
    css += QStringLiteral("QLabel[look=\"totalFigure\"] { font-size: 24px; font-weight: bold; }\n"
                          "QLabel[look=\"totalCaption\"] { font-size: 13px; }\n");
    css += QStringLiteral("QFrame[look=\"totalCard\"] { padding: 1px; }\n");

    // The invoice settings: the form, its headings, captions and fields, the numbers' samples in
    // their tones, the note and the preview.
    css += QStringLiteral("QFrame[look=\"formCard\"], QFrame[look=\"previewCard\"] { padding: 0; }\n"
                          "QLabel[look=\"sectionHeading\"] { font-size: 16px; font-weight: bold; }\n"
                          "QLabel[look=\"invoiceLabel\"] { font-size: 13px; font-weight: 500; }\n"
                          "QLabel[look=\"numberHeading\"] { font-weight: 600; }\n"
                          "QFrame[look=\"fieldFrame\"] { padding: 1px; }\n"
                          "QLabel[look=\"infoText\"] { font-size: 13px; }\n"
                          "QLabel[look=\"previewTitle\"] { font-weight: bold; font-size: 15px; }\n"
                          "QLabel[look=\"previewHint\"] { font-size: 12px; }\n"
                          "QLabel[look=\"sample\"] { font-weight: bold; padding: 4px 8px; }\n"
                          "QLabel[look=\"sampleTag\"] { padding: 0 0 0 8px; }\n");
    css += inEveryState(QStringLiteral("QPlainTextEdit[look=\"bareText\"]"), QStringLiteral("padding: 0;"));

    // The invoice's page: the counts in the title, the pages' labels and the PDF's progress.
    css += QStringLiteral("QFrame[look=\"countBadge\"] QLabel { font-size: 14px; font-weight: 500; }\n"
                          "QLabel[look=\"loadingText\"] { font-size: 14px; }\n"
                          "QLabel[look=\"pageLabel\"] { font-size: 10px; font-weight: bold; }\n"
                          "QLabel[look=\"progressTitle\"] { font-size: 14px; font-weight: 600; }\n"
                          "QLabel[look=\"progressPercent\"] { font-size: 14px; font-weight: bold; }\n"
                          "QLabel[look=\"progressStatus\"] { font-size: 12px; }\n");

    // The update dialog's versions.
    css += QStringLiteral("QFrame[look=\"versionChip\"] { padding: 1px; }\n");
    // The backup dialogs: the page, its cards and header band, pills of counts and notes.
    css += QStringLiteral("QLabel[look=\"pill\"] { padding: 2px 10px; }\n"
                          "QLabel[look=\"roundBadge\"] { padding: 0; }\n");
    css += QStringLiteral("QFrame[look=\"noteCard\"] { padding: 1px; }\n");
    return css;
}

// The day and time pickers: a card of the `picker` look whose `tone` is the accent of the form that
// opened it. The sheet sizes the calendar's header and its month and year; the style paints them
// (white on a header in the tone) and the year's box. Each rule names a part by its object name
// (the calendar's own parts by their type), which outweighs the shared rules in every state.
QString pickerLooks()
{
    const QString card = QStringLiteral("QFrame[look=\"picker\"]");
    QString css =
        QStringLiteral("%1 QLabel#pickerTitle { font-size: 18px; font-weight: 600; }\n"
                       // The day picker.
                       "%1 QLabel#pickerChosen { font-size: 22px; font-weight: bold; }\n"
                       "%1 QCalendarWidget QWidget#qt_calendar_navigationbar { min-height: 40px; }\n"
                       "%1 QCalendarWidget QToolButton { font-size: 15px; font-weight: bold; }\n"
                       "%1 QCalendarWidget QSpinBox { padding: 2px 6px; font-size: 15px; }\n"
                       "%1 QCalendarWidget QAbstractItemView { font-size: 14px; }\n"
                       // The time picker.
                       "%1 QLabel#pickerValue, %1 QLabel#pickerPeriod { padding: 0; font-size: 30px; "
                       "font-weight: bold; min-width: 64px; min-height: 56px; }\n"
                       "%1 QLabel#pickerPeriod { font-size: 20px; }\n"
                       "%1 QLabel#pickerColon { font-size: 30px; font-weight: bold; }\n")
            .arg(card);
    return css;
}

// The looks of the kit's widgets and of the screens, chosen by object names and dynamic properties.
// They come after the shared rules: a look wins over a shared rule of the same weight.
QString looks()
{
    QString css;
    // Empty lists.
    css += QStringLiteral("QLabel#emptyTitle { font-size: 17px; font-weight: 600; }\n"
                          "QLabel#emptyHint { font-size: 14px; }\n");
    // A row's menu: sized here, painted by the menu itself.
    css += QStringLiteral("QMenu#cardMenu { padding: 6px; border: none; }\n"
                          "QMenu#cardMenu::item { padding: 9px 30px 9px 14px; }\n"
                          "QMenu#cardMenu::icon { padding-left: 10px; }\n");
    // A field that draws its own outline and label. Unframed, its panel is drawn by Qt's sheet layer
    // in the base colour unless the sheet names its background.
    css += inEveryState(QStringLiteral("QLineEdit[look=\"bareField\"]"),
                        QStringLiteral("padding: 0px; background: transparent;"));
    // Lists whose rows paint their own cards.
    css += QStringLiteral("QListView[look=\"cards\"] { background: transparent; }\n"
                          "QListView[look=\"cards\"]::item:selected { background: transparent; }\n"
                          "QListView[look=\"cards\"][inset=\"top\"] { padding-top: 8px; }\n");
    // The titles of the settings' tiles that delete; the question before the whole book is deleted
    // has ticks of the style's, which turn red once ticked.
    css += QStringLiteral("QLabel[look=\"dangerTitle\"] { font-weight: 600; }\n");
    // The mark of a restore.
    css += QStringLiteral("QLabel[look=\"restoreMark\"] { font-size: 56px; font-weight: 700; }\n");
    css += pickerLooks();
    css += shopLooks();
    css += pageLooks();
    return css;
}

} // namespace

Theme LightThemes::lightTheme()
{
    return {false, paletteFor(ThemeShades::of(false)), styleSheetFor()};
}

Theme DarkThemes::darkTheme()
{
    return {true, paletteFor(ThemeShades::of(true)), styleSheetFor()};
}

QStringList AppTheme::fontFamilies()
{
    return {QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Bengali"),
            QStringLiteral("Lohit Bengali")};
}

QFont AppTheme::font(TextStyle style)
{
    struct Spec
    {
        int px;
        QFont::Weight weight;
    };
    static const Spec specs[] = {
        {32, QFont::Bold},     {28, QFont::Bold},   {26, QFont::DemiBold},
        {24, QFont::DemiBold}, {20, QFont::Medium}, {18, QFont::Normal},
        {16, QFont::Normal},   {14, QFont::Light},  {12, QFont::ExtraLight},
    };
    const Spec &spec = specs[int(style)];
    QFont font;
    font.setFamilies(fontFamilies());
    font.setPixelSize(spec.px);
    font.setWeight(spec.weight);
    return font;
}

void AppTheme::apply(QApplication &app, const Theme &theme)
{
    ThemeShades::use(theme.dark);
    LookStyle::install();
    FocusRing::install();
    QFont base = QApplication::font();
    base.setFamilies(fontFamilies());
    base.setPixelSize(14);
    QApplication::setFont(base);
    QApplication::setPalette(theme.palette);
    // The sheet is the same in both themes: set once, it is never matched again on a switch, which
    // would restyle every widget of every page. The style repaints what the theme colours.
    if (app.styleSheet() != theme.styleSheet)
        app.setStyleSheet(theme.styleSheet);
    LookStyle::themeChanged();
}
