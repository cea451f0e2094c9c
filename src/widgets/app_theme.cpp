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

QColor washed(const QColor &color, int alpha)
{
    QColor tinted = color;
    tinted.setAlpha(alpha);
    return tinted;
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

QString alpha(const QColor &color, int alpha)
{
    return hex(washed(color, alpha));
}

QString looks();

QString styleSheetFor()
{
    const QString brand = hex(AppColors::appBrandColor);
    const QString brandPressed = hex(AppColors::appBrandColor.darker(120));
    QString css = QStringLiteral(R"(
QFrame[role="appBar"] { background: transparent; padding: 0 0 1px 0; }
QFrame[role="card"], QFrame[role="tile"], QFrame[role="dialogCard"] { background: transparent; padding: 0; }

QLabel[role="title"] { font-size: 18px; font-weight: 500; }

QPushButton {
    background: %brand; color: white; border: none; border-radius: 12px;
    padding: 12px 30px; font-size: 16px; font-weight: 700;
}
QPushButton:hover { background: %brandHover; }
QPushButton:pressed { background: %brandPressed; }
QPushButton[role="outlined"] {
    background: transparent; border: 1px solid transparent; border-radius: 22px;
}
QPushButton[role="text"] {
    background: transparent; color: %brand; border: none; border-radius: 10px;
    padding: 6px 12px; font-size: 14px; font-weight: 500;
}

QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit, QComboBox {
    background: transparent; border: 1px solid transparent; border-radius: 10px;
    padding: 10px 12px;
}
QComboBox { combobox-popup: 0; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus,
QDateEdit:focus, QComboBox:focus { border: 2px solid %brand; padding: 9px 11px; }
QLineEdit[error="true"], QPlainTextEdit[error="true"], QTextEdit[error="true"] { border: 1px solid %red; }
QLineEdit[error="true"]:focus, QPlainTextEdit[error="true"]:focus, QTextEdit[error="true"]:focus {
    border: 2px solid %red;
}
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 24px; border: none; }
QComboBox::down-arrow { image: url(:/icons/chevron_down.svg); width: 14px; height: 14px; }

QCheckBox::indicator { width: 16px; height: 16px; border: 2px solid transparent; border-radius: 4px; background: transparent; }
QCheckBox::indicator:checked { background: %brand; border-color: %brand; image: url(:/icons/tick.svg); }
QRadioButton::indicator:checked { background: %brand; border: 1px solid %brand; }

QListView, QTreeView, QTableView { border: none; }
QScrollArea { background: transparent; border: none; }
)");
    css += looks();
    const QList<std::pair<QString, QString>> values = {
        {QStringLiteral("%brandHover"), hex(AppColors::appBrandColor.lighter(110))},
        {QStringLiteral("%brandPressed"), brandPressed},
        {QStringLiteral("%brand"), brand},
        {QStringLiteral("%red"), hex(AppColors::appRed)},
        {QStringLiteral("%grey"), hex(AppColors::grey)},
        {QStringLiteral("%onFillWash"), alpha(ThemeShades::current().onFill, 56)},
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
    // Fields: a little taller than the books' fields, framed in their tone while typed in. A combo
    // box is named in its focus too, where the shared rules frame it in the brand.
    const QString fieldBody = QStringLiteral("background: transparent; border: 1px solid transparent; "
                                             "border-radius: 10px; padding: 7px 9px;");
    css += inEveryState(QStringLiteral("QLineEdit[look=\"formField\"], QPlainTextEdit[look=\"formField\"]"),
                        fieldBody);
    css += QStringLiteral("QComboBox[look=\"formField\"], QComboBox[look=\"formField\"]:focus { %1 }\n")
               .arg(fieldBody);
    css += QStringLiteral("QLineEdit[look=\"formField\"]:disabled { background: %1; }\n")
               .arg(alpha(AppColors::grey, 40));
    css += QStringLiteral("QLineEdit[look=\"formField\"][small=\"true\"] { font-size: 12px; }\n");
    // The search field of a list of documents.
    css += inEveryState(QStringLiteral("QLineEdit[look=\"listSearch\"]"),
                        QStringLiteral("background: transparent; border: 1px solid transparent; "
                                       "border-radius: 12px; padding: 0 6px;"));
    css += QStringLiteral("QLineEdit[look=\"listSearch\"]:focus { border: 1.5px solid %brand; }\n");
    // Buttons in a tone, drawn by the style: here only their size and text, and no fill of the
    // shared look under the style's.
    css += QStringLiteral(
        "QPushButton[look=\"formButton\"] { background: transparent; border: none; border-radius: 10px; "
        "font-weight: bold; "
        "padding: 8px 16px; }\n"
        "QPushButton[look=\"textButton\"] { background: transparent; border: none; border-radius: 8px; "
        "font-weight: bold; padding: 6px 12px; }\n"
        "QPushButton[look=\"typeChoice\"] { background: transparent; border: 1px solid transparent; "
        "border-radius: 10px; padding: 8px 16px; font-weight: 600; }\n"
        "QPushButton[look=\"partyCard\"] { background: transparent; border: 1px solid transparent; "
        "text-align: left; padding: 12px 14px; border-radius: 12px; font-weight: 600; }\n"
        "QPushButton[look=\"addItem\"] { background: transparent; border: 1px solid transparent; "
        "border-radius: 10px; padding: 9px; font-weight: 600; }\n"
        "QPushButton[look=\"process\"] { background: transparent; border: none; border-radius: 8px; padding: "
        "0 14px; "
        "font-weight: 600; }\n"
        "QPushButton[look=\"quickAction\"] { background: transparent; border: none; border-radius: 10px; "
        "font-weight: 600; padding: 0 8px; }\n");
    css += inEveryState(QStringLiteral("QPushButton[look=\"walletChip\"]"),
                        QStringLiteral("background: transparent; border: 1px solid transparent; "
                                       "border-radius: 16px; padding: 5px 12px;"));
    css += QStringLiteral("QPushButton[look=\"walletChip\"][chosen=\"true\"] { font-weight: bold; }\n");
    css += inEveryState(QStringLiteral("QPushButton[look=\"roundChip\"]"),
                        QStringLiteral("background: transparent; border: 1px solid transparent; "
                                       "border-radius: 17px; padding: 0 14px;"));
    css += QStringLiteral(
        "QPushButton[look=\"roundChip\"][chosen=\"true\"] { font-weight: 600; border: none; }\n");
    css +=
        QStringLiteral("QPushButton[look=\"productPick\"] { border: 1px solid transparent; text-align: left; "
                       "padding: 9px 12px; border-radius: 10px; font-weight: normal; }\n"
                       "QPushButton[look=\"productPick\"][picked=\"true\"] { font-weight: 600; }\n");
    css += inEveryState(QStringLiteral("QPushButton[look=\"dateField\"]"),
                        QStringLiteral("text-align: left; padding: 8px 10px; border-radius: 10px; "
                                       "border: 1px solid transparent; background: transparent;"));
    css += inEveryState(QStringLiteral("QPushButton[look=\"returnDate\"]"),
                        QStringLiteral("background: transparent; border: 1px solid transparent; "
                                       "border-radius: 8px; text-align: left; padding: 0 10px; "
                                       "font-weight: normal;"));
    css +=
        inEveryState(QStringLiteral("QPushButton[look=\"segment\"], QPushButton[look=\"returnTab\"]"),
                     QStringLiteral("background: transparent; border: none; color: %1; font-weight: normal;")
                         .arg(hex(AppColors::grey)));
    css += inEveryState(QStringLiteral("QPushButton[look=\"segment\"][chosen=\"true\"]"),
                        QStringLiteral("color: white; font-weight: bold;"));
    css += QStringLiteral("QPushButton[look=\"returnTab\"][chosen=\"true\"] { font-weight: 600; }\n");
    css += inEveryState(QStringLiteral("QPushButton[look=\"viewAll\"]"),
                        QStringLiteral("background: transparent; border: none; color: %brand; "
                                       "font-weight: 600; padding: 4px 8px;"));
    css += QStringLiteral("QPushButton[look=\"viewAll\"]:hover { text-decoration: underline; }\n");
    css += QStringLiteral("QLabel[look=\"newProductNote\"] { font-style: italic; padding-top: 6px; }\n");
    // Round icon buttons of a tone, a little smaller than the title bar's.
    css += inEveryState(QStringLiteral("QPushButton[look=\"icon\"][corner=\"18\"]"),
                        QStringLiteral("border-radius: 18px;"));
    // Fields framed in their tone while typed in, boxes washed with a tone: the style draws the
    // tone, the sheet keeps their borders' widths.
    css += QStringLiteral(
        "QLineEdit[look=\"formField\"]:focus, QPlainTextEdit[look=\"formField\"]:focus, "
        "QComboBox[look=\"formField\"]:focus, QLineEdit[look=\"formField\"][error=\"true\"]:focus, "
        "QPlainTextEdit[look=\"formField\"][error=\"true\"]:focus { border: 1.5px solid transparent; }\n"
        "QFrame[look=\"tintedBox\"], QFrame[look=\"itemRow\"], QFrame[look=\"returnSummary\"] "
        "{ padding: 1px; }\n");
    // Cards and boxes of the theme's card colour.
    css += QStringLiteral(
               "QFrame[look=\"summaryCard\"], QFrame[look=\"statCard\"], QFrame[look=\"summaryPanel\"], "
               "QFrame[look=\"returnLine\"], QFrame[look=\"lowStockRow\"] { background: transparent; "
               "padding: 1px; }\n"
               "QFrame[look=\"returnLine\"][done=\"true\"] { padding: 0; }\n"
               "QFrame[look=\"returnLine\"][chosen=\"true\"] { padding: 2px; }\n"
               "QFrame[look=\"pickerBar\"] { background: transparent; padding: 0; }\n"
               "QFrame[look=\"divider\"] { color: %1; }\n")
               .arg(alpha(AppColors::grey, 90));
    css += QStringLiteral("QWidget[look=\"periodSwitch\"] { background: transparent; border-radius: 10px; }\n"
                          "QWidget[look=\"switchHighlight\"] { background: %brand; border-radius: 10px; }\n"
                          "QWidget[look=\"sheetContent\"] { background: transparent; }\n");
    // Small labels on a fill: badges, tags and the empty box of the dashboard's recent documents.
    css += QStringLiteral(
               "QLabel[look=\"lowStockBadge\"] { background: %red; color: white; border-radius: 5px; "
               "padding: 2px 6px; }\n"
               "QLabel[look=\"stockTag\"] { background: %1; color: white; border-radius: 6px; "
               "padding: 3px 8px; }\n"
               "QLabel[look=\"lowStockTag\"] { background: %red; color: white; border-radius: 8px; "
               "padding: 3px 8px; }\n"
               "QLabel[look=\"returnableBadge\"] { background: %2; color: %3; border-radius: 8px; "
               "padding: 3px 8px; }\n"
               "QLabel[look=\"recentEmpty\"] { background: %4; color: %grey; border-radius: 10px; }\n")
               .arg(hex(AppColors::blue), alpha(AppColors::green, 40), hex(AppColors::green),
                    alpha(AppColors::grey, 40));
    return css;
}

// The looks of the books' screens and the application's dialogs, chosen by object names and dynamic
// properties; screen names lead where two screens give the same name to different parts.
QString pageLooks()
{
    QString css;
    // The books' text fields: a card fill and a hairline, framed in the brand while typed in.
    const QString fields =
        QStringLiteral("QLineEdit[look=\"bookField\"], QPlainTextEdit[look=\"bookField\"]");
    css += inEveryState(fields, QStringLiteral("background: transparent; border: 1px solid transparent; "
                                               "border-radius: 10px; padding: 6px 8px;"));
    css += QStringLiteral(
        "QLineEdit[look=\"bookField\"]:focus, QPlainTextEdit[look=\"bookField\"]:focus, "
        "QLineEdit[look=\"bookField\"][error=\"true\"]:focus, "
        "QPlainTextEdit[look=\"bookField\"][error=\"true\"]:focus { border: 1.5px solid %brand; }\n");
    // Lists whose rows draw everything themselves, on the page's background.
    css += QStringLiteral("QListView[look=\"clear\"] { background: transparent; }\n");
    // Buttons that keep no focus frame.
    css += inEveryState(QStringLiteral("QPushButton[frame=\"none\"]"), QStringLiteral("outline: none;"));
    // Texts whose size and weight the page picks; their colour is their `ink`.
    css += QStringLiteral("QLabel[look=\"caption\"] { font-size: 13px; }\n"
                          "QLabel[look=\"fieldCaption\"] { font-weight: 500; }\n");

    // The ledger's home: its summary, figures, filter and search.
    css += QStringLiteral("QFrame[look=\"outlinedSummary\"] { background: transparent; padding: 1px; }\n"
                          "QLabel[look=\"bigFigure\"] { font-size: 19px; "
                          "font-weight: bold; }\n");
    css += inEveryState(QStringLiteral("QLineEdit[look=\"bookField\"][shape=\"search\"]"),
                        QStringLiteral("border-radius: 19px;"));
    css += inEveryState(QStringLiteral("QPushButton[look=\"ledgerFilter\"]"),
                        QStringLiteral("background: transparent; border: none; outline: none;"));
    css += inEveryState(QStringLiteral("QPushButton[look=\"ledgerFilter\"][chosen=\"true\"]"),
                        QStringLiteral("font-weight: bold;"));
    css += inEveryState(QStringLiteral("QPushButton[look=\"ledgerFilter\"][end=\"first\"]"),
                        QStringLiteral("border-top-left-radius: 18px; border-bottom-left-radius: 18px;"));
    css += inEveryState(QStringLiteral("QPushButton[look=\"ledgerFilter\"][end=\"last\"]"),
                        QStringLiteral("border-top-right-radius: 18px; border-bottom-right-radius: 18px;"));

    // A person's page: the card of who it is, the balance in its tone, the wallet filter.
    css += QStringLiteral("QFrame[look=\"infoCard\"] { background: transparent; padding: 1px; }\n"
                          "QLabel[look=\"personName\"] { font-size: 18px; font-weight: 600; }\n"
                          "QScrollArea[look=\"walletBand\"] { background: %1; border-radius: 10px; }\n"
                          "QLabel[look=\"balanceCaption\"] { font-size: 16px; font-weight: 600; }\n"
                          "QLabel[look=\"balanceValue\"] { font-size: 22px; font-weight: bold; }\n")
               .arg(alpha(AppColors::appBrandColor, 22));
    css += QStringLiteral("QFrame[look=\"balanceCard\"] { padding: 1px; }\n");
    css += inEveryState(QStringLiteral("QPushButton[look=\"linkButton\"]"),
                        QStringLiteral("color: %brand; background: transparent; border: none; padding: 0; "
                                       "text-align: left; font-weight: 500;"));
    css += inEveryState(QStringLiteral("QPushButton[look=\"walletFilter\"]"),
                        QStringLiteral("background: transparent; border: none; border-radius: 13px; "
                                       "padding: 0 12px; font-weight: normal; outline: none;"));
    css += inEveryState(QStringLiteral("QPushButton[look=\"walletFilter\"][chosen=\"true\"]"),
                        QStringLiteral("background: %brand; color: white; font-weight: 600;"));

    // The ledger's forms: the kind of entry, the wallet strip, the date and the save button.
    css += QStringLiteral("QWidget[look=\"typeTrack\"] { background: transparent; border-radius: 12px; }\n"
                          "QWidget[look=\"dateRow\"] { background: %1; border-radius: 10px; }\n")
               .arg(alpha(AppColors::appBrandColor, 22));
    css += inEveryState(
        QStringLiteral("QWidget[look=\"typeTrack\"] QPushButton"),
        QStringLiteral("background: transparent; color: %grey; border: none; border-radius: 10px; "
                       "font-size: 15px; font-weight: normal;"));
    css +=
        QStringLiteral("QWidget[look=\"typeTrack\"] QPushButton[chosen=\"true\"] { font-weight: bold; }\n");
    css += inEveryState(QStringLiteral("QLineEdit[look=\"bookField\"][shape=\"pill\"]"),
                        QStringLiteral("border-radius: 16px;"));
    css += inEveryState(QStringLiteral("QPushButton[look=\"chip\"][print=\"large\"]"),
                        QStringLiteral("font-size: 16px;"));

    // The book's page: the summary with its views and figures, the wallet tiles, the filter chips,
    // the search and the buttons beside it.
    css += QStringLiteral(
        "QFrame[look=\"plainSummary\"], QFrame[look=\"filterPanel\"] { background: transparent; "
        "padding: 0; }\n"
        "QWidget[look=\"chipStrip\"] { background: transparent; }\n"
        "QFrame[look=\"walletTile\"] { background: transparent; padding-left: 4px; }\n"
        "QLabel[look=\"walletTileName\"] { font-size: 12px; font-weight: 600; "
        "border: none; }\n"
        "QLabel[look=\"walletTileBalance\"] { font-size: 13px; font-weight: bold; "
        "border: none; }\n");
    for (int size = 11; size <= 14; ++size)
        css +=
            QStringLiteral("QLabel[figureSize=\"%1\"] { font-size: %1px; font-weight: bold; }\n").arg(size);
    css += inEveryState(QStringLiteral("QPushButton[look=\"bookSegment\"]"),
                        QStringLiteral("background: transparent; border: none; border-radius: 9px; "
                                       "padding: 4px 6px;"));
    css += inEveryState(QStringLiteral("QPushButton[look=\"bookSegment\"][chosen=\"true\"]"),
                        QStringLiteral("background: %brand; color: white; font-weight: bold;"));
    css += inEveryState(QStringLiteral("QPushButton[look=\"clearChips\"]"),
                        QStringLiteral("background: %red; color: white; border: none; border-radius: 11px; "
                                       "font-weight: bold; font-size: 14px; padding: 0; outline: none;"));
    css += inEveryState(QStringLiteral("QLineEdit[look=\"searchField\"]"),
                        QStringLiteral("background: transparent; border: 1px solid transparent; "
                                       "border-radius: 10px; padding: 5px 8px;"));
    css += QStringLiteral(
        "QLineEdit[look=\"searchField\"]:focus, QLineEdit[look=\"searchField\"][error=\"true\"]:focus "
        "{ border: 1px solid %brand; }\n");
    css += inEveryState(QStringLiteral("QPushButton[look=\"squareButton\"]"),
                        QStringLiteral("background: transparent; border: 1px solid transparent; "
                                       "border-radius: 10px;"));

    // The entry form: the kind switch, the strips' search, the date and time, the save action.
    css += inEveryState(QStringLiteral("QPushButton[look=\"kindButton\"]"),
                        QStringLiteral("background: transparent; border: none; border-radius: 9px; "
                                       "font-size: 15px; padding: 6px;"));
    css += QStringLiteral(
        "QPushButton[look=\"kindButton\"][chosen=\"true\"] { font-weight: bold; }\n"
        "QFrame[look=\"kindSwitch\"] { padding: 1px; }\n"
        "QLineEdit[look=\"stripSearch\"]:focus, QLineEdit[look=\"stripSearch\"][error=\"true\"]:focus "
        "{ border: 2px solid transparent; padding: 3px 7px; }\n");
    css += inEveryState(QStringLiteral("QLineEdit[look=\"stripSearch\"]"),
                        QStringLiteral("padding: 4px 8px; border-radius: 17px; font-size: 13px;"));
    css +=
        inEveryState(QStringLiteral("QPushButton[look=\"whenButton\"]"),
                     QStringLiteral("text-align: left; padding: 8px 14px; font-size: 15px; font-weight: 500; "
                                    "border-radius: 10px;"));
    css += inEveryState(QStringLiteral("QPushButton[look=\"saveText\"]"),
                        QStringLiteral("font-size: 16px; font-weight: 600;"));

    // The wallets' total, in its tone.
    css += QStringLiteral("QLabel[look=\"totalFigure\"] { font-size: 24px; font-weight: bold; }\n"
                          "QLabel[look=\"totalCaption\"] { color: %grey; font-size: 13px; }\n");
    css += QStringLiteral("QFrame[look=\"totalCard\"] { padding: 1px; }\n");

    // The application's own dialogs.
    css += inEveryState(QStringLiteral("QPushButton[look=\"strongLink\"]"),
                        QStringLiteral("color: %brand; font-weight: 600;"));
    // The invoice settings: the form, its headings, captions and fields, the numbers' samples in
    // their tones, the note, the preview and the save action.
    css += QStringLiteral(
               "QFrame[look=\"formCard\"], QFrame[look=\"previewCard\"] { background: transparent; padding: "
               "0; }\n"
               "QLabel[look=\"sectionHeading\"] { font-size: 16px; font-weight: bold; color: %brand; }\n"
               "QLabel[look=\"invoiceLabel\"] { font-size: 13px; font-weight: 500; }\n"
               "QLabel[look=\"numberHeading\"] { font-weight: 600; }\n"
               "QFrame[look=\"fieldFrame\"] { background: transparent; padding: 1px; }\n"
               "QFrame[look=\"infoBox\"] { background: %1; border-radius: 8px; }\n"
               "QLabel[look=\"infoText\"] { font-size: 13px; }\n"
               "QLabel[look=\"previewTitle\"] { font-weight: bold; font-size: 15px; color: %brand; }\n"
               "QLabel[look=\"previewHint\"] { font-size: 12px; color: %grey; }\n"
               "QWidget[look=\"savingDot\"] { background: %brand; border-radius: 18px; }\n"
               "QLabel[look=\"sample\"] { font-weight: bold; padding: 4px 8px; }\n"
               "QLabel[look=\"sampleTag\"] { padding: 0 0 0 8px; }\n")
               .arg(alpha(AppColors::blue, 28));
    css += inEveryState(QStringLiteral("QPlainTextEdit[look=\"bareText\"]"),
                        QStringLiteral("background: transparent; border: none; padding: 0;"));
    css += inEveryState(QStringLiteral("QPushButton[look=\"invoiceSave\"]"),
                        QStringLiteral("background: %brand; border: none; border-radius: 18px; color: white; "
                                       "font-weight: bold; font-size: 15px; padding: 0 20px;"));
    css += QStringLiteral("QPushButton[look=\"invoiceSave\"]:hover { background: %1; }\n"
                          "QPushButton[look=\"invoiceSave\"]:disabled { background: %grey; color: white; }\n")
               .arg(hex(AppColors::appBrandColor.darker(115)));

    // The invoice's page: the counts in the title, the pages' labels, the PDF button and its progress.
    css += QStringLiteral(
               "QWidget[look=\"countBadge\"] { background: %1; border-radius: 14px; }\n"
               "QWidget[look=\"countBadge\"] QLabel { font-size: 14px; font-weight: 500; }\n"
               "QLabel[look=\"loadingText\"] { font-size: 14px; color: %grey; }\n"
               "QLabel[look=\"pageLabel\"] { font-size: 10px; font-weight: bold; color: %brand; }\n"
               "QWidget[look=\"bottomBar\"] { background: transparent; }\n"
               "QLabel[look=\"progressTitle\"] { font-size: 14px; font-weight: 600; }\n"
               "QLabel[look=\"progressPercent\"] { font-size: 14px; font-weight: bold; color: %brand; }\n"
               "QLabel[look=\"progressStatus\"] { font-size: 12px; color: %grey; }\n")
               .arg(alpha(AppColors::appBrandColor, 36));

    // The update dialog: its badge, the versions and the filled answers.
    css += QStringLiteral("QLabel[look=\"updateBadge\"] { background: %1; border-radius: 12px; }\n")
               .arg(alpha(AppColors::appBrandColor, 36));
    css += QStringLiteral("QFrame[look=\"versionChip\"] { padding: 1px; }\n");
    for (const auto &[name, color] : {std::pair{QStringLiteral("download"), AppColors::appBrandColor},
                                      std::pair{QStringLiteral("install"), AppColors::installGreen}}) {
        const QString button = QStringLiteral("QPushButton[look=\"%1\"]").arg(name);
        css += inEveryState(button,
                            QStringLiteral("background: %1; color: white; border: none; border-radius: 20px; "
                                           "padding: 0 18px;")
                                .arg(color.name()));
        css +=
            QStringLiteral("%1:disabled { background: %2; color: white; }\n").arg(button, alpha(color, 150));
    }
    // The backup dialogs: the page, its cards and header band, pills of counts, notes, the answers.
    css += QStringLiteral("QWidget[look=\"dialogBody\"] { background: transparent; }\n"
                          "QLabel[look=\"headerCircle\"] { background: %onFillWash; border-radius: 32px; }\n"
                          "QLabel[look=\"headerTitle\"] { color: white; }\n"
                          "QLabel[look=\"pill\"] { padding: 2px 10px; }\n"
                          "QLabel[look=\"roundBadge\"] { padding: 0; }\n");
    css += QStringLiteral(
        "QPushButton[look=\"solidButton\"] { background: transparent; border: none; border-radius: 12px; }\n"
        "QFrame[look=\"noteCard\"] { padding: 1px; }\n");

    // The notice over the home screen of a book file that could not be read, or only read: its
    // fill and text in the theme's colours of its state, which the style paints.
    css += QStringLiteral("QFrame[look=\"fileNotice\"] { background: transparent; }\n");
    return css;
}

// The day and time pickers: a card of the `picker` look whose `tone` is the accent of the form that
// opened it. The calendar's month and year read white on a header in the tone; the days the picker
// does not offer are dimmed. Each rule names a part by its object name (the calendar's own parts by
// their type), which outweighs the shared rules for buttons, fields and lists in every state.
QString pickerLooks()
{
    const QString card = QStringLiteral("QFrame[look=\"picker\"]");
    QString css =
        QStringLiteral(
            "%1 QLabel#pickerTitle { font-size: 18px; font-weight: 600; }\n"
            "%1 QPushButton#pickerCancel { background: transparent; border: none; border-radius: 10px; "
            "padding: 6px 16px; font-size: 14px; font-weight: 600; }\n"
            "%1 QPushButton#pickerOk { color: white; border: none; border-radius: 10px; padding: 6px 22px; "
            "font-size: 14px; font-weight: bold; }\n"
            // The day picker.
            "%1 QLabel#pickerChosen { font-size: 22px; font-weight: bold; }\n"
            "%1 QCalendarWidget QWidget#qt_calendar_navigationbar { border-top-left-radius: 10px; "
            "border-top-right-radius: 10px; min-height: 40px; }\n"
            "%1 QCalendarWidget QToolButton { color: white; background: transparent; border: none; "
            "font-size: 15px; font-weight: bold; padding: 4px 8px; border-radius: 8px; }\n"
            "%1 QCalendarWidget QToolButton:hover { background: %2; }\n"
            "%1 QCalendarWidget QToolButton::menu-indicator { image: none; width: 0; }\n"

            "%1 QCalendarWidget QSpinBox { background: white; color: %3; border: none; border-radius: 6px; "
            "padding: 2px 6px; font-size: 15px; }\n"
            "%1 QCalendarWidget QAbstractItemView { border: none; outline: 0; selection-color: white; "
            "font-size: 14px; }\n"
            // The time picker.
            "%1 QLabel#pickerValue, %1 QLabel#pickerPeriod { padding: 0; font-size: 30px; "
            "font-weight: bold; min-width: 64px; min-height: 56px; }\n"
            "%1 QLabel#pickerPeriod { font-size: 20px; }\n"
            "%1 QLabel#pickerColon { font-size: 30px; font-weight: bold; }\n")
            .arg(card, alpha(ThemeShades::current().onFill, 40), hex(AppColors::ink));
    return css;
}

// The looks of the kit's widgets and of the screens, chosen by object names and dynamic properties.
// They come after the shared rules: a look wins over a shared rule of the same weight.
QString looks()
{
    QString css;
    // Empty lists.
    css += QStringLiteral("QLabel#emptyTitle { font-size: 17px; font-weight: 600; }\n"
                          "QLabel#emptyHint { font-size: 14px; color: %grey; }\n");
    // The round button at the bottom right of a page.
    css += inEveryState(QStringLiteral("QPushButton[look=\"fab\"]"),
                        QStringLiteral("background: %brand; border: none; border-radius: 24px; color: white; "
                                       "font-weight: bold; padding: 0 20px 0 16px; font-size: 15px;"));
    css += QStringLiteral("QPushButton[look=\"fab\"]:hover { background: %1; }\n")
               .arg(hex(AppColors::appBrandColor.darker(115)));
    // A row's menu: sized here, painted by the menu itself.
    css += QStringLiteral("QMenu#cardMenu { padding: 6px; border: none; }\n"
                          "QMenu#cardMenu::item { padding: 9px 30px 9px 14px; }\n"
                          "QMenu#cardMenu::icon { padding-left: 10px; }\n");
    // A field that draws its own outline and label.
    css += inEveryState(
        QStringLiteral("QLineEdit[look=\"bareField\"], QLineEdit[look=\"bareField\"] QToolButton"),
        QStringLiteral("border: none; padding: 0px; background: transparent;"));
    // Round icon buttons without fill, washed with the brand under the mouse.
    css += inEveryState(
        QStringLiteral("QPushButton[look=\"icon\"]"),
        QStringLiteral("background: transparent; border: none; border-radius: 20px; padding: 0;"));
    // The answers of dialogs: pills, outlined or filled with their tone.
    css += inEveryState(QStringLiteral("QPushButton[look=\"outlinedPill\"]"),
                        QStringLiteral("border-radius: 22px; border-color: %grey;"));
    css += QStringLiteral(
        "QPushButton[look=\"filledPill\"] { background: transparent; border: none; border-radius: 22px; }\n"
        "QPushButton[look=\"filledPill\"][pad=\"wide\"] { min-height: 44px; padding: 0 14px; }\n");
    css += QStringLiteral("QFrame[look=\"warningTag\"] { background: %1; border-radius: 14px; }\n")
               .arg(alpha(AppColors::lightOrange, 40));
    // The home screen's tabs: grey, and their book's tone when chosen.
    css += inEveryState(QStringLiteral("QWidget[look=\"tabStrip\"] QPushButton"),
                        QStringLiteral("color: %1; font-weight: 400; border: none; background: transparent; "
                                       "padding: 0 8px;")
                            .arg(hex(AppColors::quietGrey)));
    css +=
        QStringLiteral("QWidget[look=\"tabStrip\"] QPushButton[selected=\"true\"] { font-weight: 600; }\n");
    css += QStringLiteral("QWidget[look=\"tabLine\"] { background: %brand; border-radius: 1px; }\n");
    // Chips of filter rows and choice strips.
    css += inEveryState(QStringLiteral("QPushButton[look=\"chip\"]"),
                        QStringLiteral("background: transparent; border: 1px solid transparent; "
                                       "border-radius: 12px; padding: 3px 12px; font-size: 13px;"));
    css += QStringLiteral("QPushButton[look=\"chip\"][chosen=\"true\"] { font-weight: 600; }\n");
    // Lists whose rows paint their own cards.
    css += QStringLiteral("QListView[look=\"cards\"] { background: transparent; }\n"
                          "QListView[look=\"cards\"]::item:selected { background: transparent; }\n"
                          "QListView[look=\"cards\"][inset=\"top\"] { padding-top: 8px; }\n");
    // Filled buttons of a tone, and the answers of the books' small dialogs.
    css += QStringLiteral(
        "QPushButton[look=\"filledButton\"] { background: transparent; border: none; border-radius: 10px; "
        "font-weight: bold; padding: 6px 14px; font-size: 15px; }\n");
    css += inEveryState(QStringLiteral("QPushButton[fit=\"dialog\"]"),
                        QStringLiteral("padding: 8px 18px; font-size: 14px;"));
    // The month picker: its year arrows, answers and months.
    css += inEveryState(QStringLiteral("QPushButton[look=\"roundTint\"]"),
                        QStringLiteral("background: transparent; border: none; border-radius: 18px; "
                                       "font-size: 18px; font-weight: bold; padding: 0;"));
    css += inEveryState(QStringLiteral("QPushButton[look=\"outlinedButton\"]"),
                        QStringLiteral("background: transparent; border: 1px solid transparent; "
                                       "border-radius: 10px; padding: 6px 14px; font-size: 14px;"));
    css += inEveryState(QStringLiteral("QPushButton[look=\"monthCell\"]"),
                        QStringLiteral("background: transparent; border: 2px solid transparent; "
                                       "border-radius: 10px; padding: 4px; font-size: 14px; "
                                       "font-weight: normal;"));
    css += inEveryState(
        QStringLiteral("QPushButton[look=\"monthCell\"][chosen=\"true\"]"),
        QStringLiteral("background: %1; border: 2px solid %brand; color: %brand; font-weight: bold;")
            .arg(alpha(AppColors::appBrandColor, 40)));
    // The settings' tiles that delete (washed in their tone by the style), and the question before
    // the whole book is deleted: its ticks turn red once ticked.
    css += QStringLiteral("QFrame[role=\"card\"][look=\"dangerTile\"] { background: transparent; }\n"
                          "QLabel[look=\"dangerTitle\"] { color: %red; font-weight: 600; }\n");
    css +=
        QStringLiteral(
            "QCheckBox[look=\"dangerTick\"] { background: %1; border: 1px solid %2; border-radius: 10px; "
            "padding: 6px 10px; spacing: 10px; }\n"
            "QCheckBox[look=\"dangerTick\"]:checked { background: %3; border: 1px solid %4; }\n"
            "QCheckBox[look=\"dangerTick\"]::indicator { width: 16px; height: 16px; border: 2px solid %grey; "
            "border-radius: 4px; background: transparent; }\n"
            "QCheckBox[look=\"dangerTick\"]::indicator:checked { background: %red; border-color: %red; "
            "image: url(:/icons/tick.svg); }\n")
            .arg(alpha(AppColors::grey, 30), alpha(AppColors::grey, 90), alpha(AppColors::appRed, 30),
                 alpha(AppColors::appRed, 90));
    // The sign-in: the contact stage's mode buttons (the current one marked), the note on an
    // account made with the browser sign-in, the profile's delete button, the mark of a restore.
    css += inEveryState(QStringLiteral("QPushButton[look=\"modeButton\"]"),
                        QStringLiteral("border: 1px solid transparent; border-radius: 8px; padding: 10px; "
                                       "background: transparent;"));
    css += inEveryState(
        QStringLiteral("QPushButton[look=\"modeButton\"][current=\"true\"]"),
        QStringLiteral("color: %brand; font-weight: bold; background: %1; border: 1px solid %brand;")
            .arg(alpha(AppColors::appBrandColor, 30)));
    css += QStringLiteral("QFrame[look=\"infoNote\"] { background: %1; border-radius: 10px; }\n")
               .arg(alpha(AppColors::infoBlue, 30));
    css += inEveryState(QStringLiteral("QPushButton[look=\"dangerOutline\"]"),
                        QStringLiteral("color: %red; background: transparent; border: 1px solid %red; "
                                       "border-radius: 10px; padding: 10px;"));
    css +=
        QStringLiteral(
            "QPushButton[look=\"dangerOutline\"]:hover, QPushButton[look=\"dangerOutline\"]:pressed { "
            "background: %1; }\n"
            "QPushButton[look=\"dangerOutline\"]:disabled { color: %grey; border-color: %grey; background: "
            "transparent; }\n")
            .arg(alpha(AppColors::appRed, 20));
    css +=
        QStringLiteral("QLabel[look=\"restoreMark\"] { background: %1; border-radius: 55px; color: %brand; "
                       "font-size: 56px; font-weight: 700; }\n")
            .arg(alpha(AppColors::appBrandColor, 40));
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
