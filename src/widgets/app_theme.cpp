#include "widgets/app_theme.h"

#include "core/app_colors.h"

#include <QApplication>

namespace {

bool g_dark = false;

QString hex(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

struct Tones
{
    QColor background;
    QColor card;
    QColor text;
    QColor icon;
    QColor tile;
    QColor label;
    QColor hint;
    QColor border;
    QColor enabledBorder;
    QColor errorText;
    QColor appBar;
    QColor outlinedText;
    QColor disabled;
};

Tones lightTones()
{
    return {AppColors::wBackground,
            QColor(Qt::white),
            AppColors::appBrandColorBlack,
            AppColors::appBrandColor,
            QColor::fromRgba(0xFFF5F5F5),
            QColor::fromRgba(0xFF9E9E9E),
            QColor::fromRgba(0x42000000),
            QColor::fromRgba(0xFFF5F5F5),
            QColor::fromRgba(0xFFEEEEEE),
            QColor::fromRgba(0xFFC62828),
            QColor(Qt::white),
            AppColors::appBrandColorBlack,
            QColor::fromRgba(0xFFBDBDBD)};
}

Tones darkTones()
{
    return {AppColors::bBackground,
            AppColors::bCard,
            AppColors::bIcon,
            AppColors::bIcon,
            AppColors::bCard,
            QColor::fromRgba(0xFFE0E0E0),
            QColor::fromRgba(0x4DFFFFFF),
            QColor::fromRgba(0xFF616161),
            QColor::fromRgba(0xFF616161),
            QColor::fromRgba(0xFFE57373),
            AppColors::bCard,
            AppColors::bIcon,
            QColor::fromRgba(0xFF616161)};
}

QPalette paletteFor(const Tones &t, bool dark)
{
    QPalette p;
    p.setColor(QPalette::Window, t.background);
    p.setColor(QPalette::WindowText, t.text);
    p.setColor(QPalette::Base, dark ? t.card : QColor(Qt::white));
    p.setColor(QPalette::AlternateBase, t.tile);
    p.setColor(QPalette::Text, t.text);
    p.setColor(QPalette::PlaceholderText, t.hint);
    p.setColor(QPalette::Button, dark ? t.card : t.background);
    p.setColor(QPalette::ButtonText, t.text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, AppColors::appBrandColor);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, AppColors::appBrandColor);
    p.setColor(QPalette::ToolTipBase, t.card);
    p.setColor(QPalette::ToolTipText, t.text);
    p.setColor(QPalette::Mid, t.enabledBorder);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, t.disabled);
    return p;
}

QString styleSheetFor(const Tones &t, bool dark)
{
    const QString brand = hex(AppColors::appBrandColor);
    const QString brandPressed = hex(AppColors::appBrandColor.darker(120));
    const QString brandTint = dark ? QStringLiteral("#33019764") : QStringLiteral("#1f019764");
    QString css = QStringLiteral(R"(
QToolTip { background: %card; color: %text; border: 1px solid %enabledBorder; padding: 4px; }

QFrame[role="appBar"] { background: %appBar; border: none; border-bottom: 1px solid %enabledBorder; }
QFrame[role="card"] { background: %cardSurface; border: none; border-radius: 12px; }
QFrame[role="tile"] { background: %tile; border: none; border-radius: 10px; }
QFrame[role="dialogCard"] { background: %dialog; border: none; border-radius: 24px; }

QLabel[role="title"] { font-size: 18px; font-weight: 500; }
QLabel[role="muted"] { color: %label; }
QLabel[role="error"] { color: %errorText; }

QPushButton {
    background: %brand; color: white; border: none; border-radius: %filledRadius;
    padding: 12px 30px; font-size: 16px; font-weight: 700;
}
QPushButton:hover { background: %brandHover; }
QPushButton:pressed { background: %brandPressed; }
QPushButton:disabled { background: %disabled; color: %disabledText; }
QPushButton[role="outlined"] {
    background: transparent; color: %outlinedText; border: 1px solid %enabledBorderStrong; border-radius: 22px;
}
QPushButton[role="outlined"]:hover { background: %brandTint; }
QPushButton[role="text"] {
    background: transparent; color: %brand; border: none; border-radius: 10px;
    padding: 6px 12px; font-size: 14px; font-weight: 500;
}
QPushButton[role="text"]:hover { background: %brandTint; }
QPushButton[role="danger"] { background: %red; }
QToolButton { background: transparent; border: none; border-radius: 18px; padding: 6px; color: %icon; }
QToolButton:hover { background: %brandTint; }

QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit, QComboBox {
    background: transparent; color: %text; border: 1px solid %enabledBorderStrong; border-radius: 10px;
    padding: 10px 12px; selection-background-color: %brand; selection-color: white;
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
QComboBox QAbstractItemView {
    background: %cardSurface; color: %text; selection-background-color: %brandTint; selection-color: %text;
    border: 1px solid %enabledBorder;
}

QCheckBox::indicator { width: 16px; height: 16px; border: 2px solid %enabledBorderStrong; border-radius: 4px; background: transparent; }
QCheckBox::indicator:checked { background: %brand; border-color: %brand; image: url(:/icons/tick.svg); }
QRadioButton::indicator:checked { background: %brand; border: 1px solid %brand; }
QProgressBar { border: none; border-radius: 3px; background: %tile; height: 6px; text-align: center; }
QProgressBar::chunk { background: %brand; border-radius: 3px; }

QTabBar::tab { background: transparent; color: #9e9e9e; padding: 10px 18px; border: none; border-bottom: 2px solid transparent; }
QTabBar::tab:selected { color: %brand; font-weight: 600; border-bottom: 2px solid %brand; }

QListView, QTreeView, QTableView { background: %background; color: %text; border: none; }
QScrollArea { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar::handle:vertical { background: %scrollHandle; border-radius: 5px; min-height: 30px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle:horizontal { background: %scrollHandle; border-radius: 5px; min-width: 30px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QMenu { background: %cardSurface; color: %text; border: 1px solid %enabledBorder; }
QMenu::item:selected { background: %brandTint; }
)");
    const QList<std::pair<QString, QString>> values = {
        {QStringLiteral("%brandHover"), hex(AppColors::appBrandColor.lighter(110))},
        {QStringLiteral("%brandPressed"), brandPressed},
        {QStringLiteral("%brandTint"), brandTint},
        {QStringLiteral("%brand"), brand},
        {QStringLiteral("%cardSurface"), hex(dark ? t.card : AppColors::wBackground)},
        {QStringLiteral("%card"), hex(t.card)},
        {QStringLiteral("%dialog"), hex(dark ? AppColors::bCard : AppColors::wBackground)},
        {QStringLiteral("%appBar"), hex(t.appBar)},
        {QStringLiteral("%tile"), hex(t.tile)},
        {QStringLiteral("%textOnBrand"), QStringLiteral("#ffffff")},
        {QStringLiteral("%text"), hex(t.text)},
        {QStringLiteral("%icon"), hex(t.icon)},
        {QStringLiteral("%label"), hex(t.label)},
        {QStringLiteral("%errorText"), hex(t.errorText)},
        {QStringLiteral("%red"), hex(AppColors::appRed)},
        {QStringLiteral("%enabledBorderStrong"), dark ? hex(t.enabledBorder) : QStringLiteral("#ffe0e0e0")},
        {QStringLiteral("%enabledBorder"), hex(t.enabledBorder)},
        {QStringLiteral("%outlinedText"), hex(t.outlinedText)},
        {QStringLiteral("%disabledText"), dark ? QStringLiteral("#ff9e9e9e") : QStringLiteral("#ffffffff")},
        {QStringLiteral("%disabled"), hex(t.disabled)},
        {QStringLiteral("%filledRadius"), dark ? QStringLiteral("10px") : QStringLiteral("12px")},
        {QStringLiteral("%scrollHandle"), dark ? QStringLiteral("#ff4a4b4d") : QStringLiteral("#ffcfcfcf")},
        {QStringLiteral("%background"), hex(t.background)},
    };
    for (const auto &[key, value] : values)
        css.replace(key, value);
    return css;
}

} // namespace

Theme LightThemes::lightTheme()
{
    return {false, paletteFor(lightTones(), false), styleSheetFor(lightTones(), false)};
}

Theme DarkThemes::darkTheme()
{
    return {true, paletteFor(darkTones(), true), styleSheetFor(darkTones(), true)};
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

QColor AppTheme::textColor(bool dark)
{
    return dark ? AppColors::bIcon : AppColors::appBrandColorBlack;
}

void AppTheme::apply(QApplication &app, const Theme &theme)
{
    g_dark = theme.dark;
    QFont base = QApplication::font();
    base.setFamilies(fontFamilies());
    base.setPixelSize(14);
    QApplication::setFont(base);
    QApplication::setPalette(theme.palette);
    app.setStyleSheet(theme.styleSheet);
}

bool AppTheme::isDark()
{
    return g_dark;
}
