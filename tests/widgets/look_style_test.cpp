// The theme's looks: a short sheet that lays widgets out and names no tone, and the colours of the
// table drawn by the style from each widget's `look`, `tone`, `ink` and state.

#include "core/app_colors.h"
#include "support/theme_scope.h"
#include "widgets/app_theme.h"
#include "widgets/date_time_picker_dialogs.h"
#include "widgets/style_look.h"
#include "widgets/theme_shades.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The colour a widget shows at `point` (by default a little inside its left edge, half way down).
QColor shownAt(QWidget *widget, QPoint point = {})
{
    if (point.isNull())
        point = QPoint(8, widget->height() / 2);
    return widget->grab().toImage().pixelColor(point);
}

class LookStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(360, 400);
        new QVBoxLayout(&window);
    }

    template <typename W> W *add(W *widget)
    {
        window.layout()->addWidget(widget);
        return widget;
    }

    void show()
    {
        window.show();
        QApplication::processEvents();
    }

    QWidget window;
};

// The sheet held every look in every tone: 195 KiB, matched against every button at each theme switch.
// Then one sheet per theme, which a switch matched again against every widget of every page. Now
// one sheet serves both, and a switch matches nothing.
TEST_F(LookStyleTest, OneShortSheetServesBothThemesAndNamesNoTone)
{
    const QString sheet = LightThemes::lightTheme().styleSheet;
    EXPECT_EQ(DarkThemes::darkTheme().styleSheet, sheet);
    EXPECT_LE(sheet.toUtf8().size(), 30 * 1024);
    EXPECT_FALSE(sheet.contains(QLatin1String("[tone=")));
    EXPECT_FALSE(sheet.contains(QLatin1String("[ink=")));
}

// Buttons of a look in a tone are filled with it, in both themes, and take a new tone while shown.
TEST_F(LookStyleTest, ButtonsInAToneAreFilledWithItAndFollowItWhileShown)
{
    struct Case
    {
        const char *look;
        bool chosen;
        bool enabled;
        QColor fill; // in the tone red, invalid: the tone itself
    };
    const Case cases[] = {
        {"formButton", false, true, {}},
        {"filledButton", false, true, {}},
        {"filledPill", false, true, {}},
        {"process", false, true, {}},
        {"solidButton", false, true, {}},
        {"chip", true, true, {}},
        {"roundChip", true, true, {}},
        {"walletChip", true, true, {}},
        {"formButton", false, false, AppColors::grey},
        {"process", false, false, AppColors::grey},
    };
    for (const bool dark : {false, true}) {
        const ThemeScope theme(dark);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.look) + (c.enabled ? "" : " disabled") + (dark ? " dark" : " light"));
            QWidget holder;
            holder.resize(200, 60);
            auto *button = new QPushButton(QStringLiteral("বিক্রি"), &holder);
            button->setGeometry(10, 10, 160, 40);
            button->setEnabled(c.enabled);
            StyleLook::set(button, {{"look", QString::fromLatin1(c.look)},
                                    {"tone", QStringLiteral("red")},
                                    {"chosen", c.chosen}});
            holder.show();
            QApplication::processEvents();
            EXPECT_EQ(shownAt(button), c.fill.isValid() ? c.fill : AppColors::appRed);
            if (!c.enabled)
                continue;
            StyleLook::set(button, "tone", QStringLiteral("blue"));
            QApplication::processEvents();
            EXPECT_EQ(shownAt(button), AppColors::blue);
        }
    }
}

// A shared filled button's fill follows its state: held down, disabled, in both themes.
TEST_F(LookStyleTest, AFilledButtonsFillFollowsItsState)
{
    enum class Held
    {
        Not,
        Pressed,
        Disabled
    };
    const QColor brand = AppColors::appBrandColor;
    for (const bool dark : {false, true}) {
        const ThemeScope theme(dark);
        const std::pair<Held, QColor> cases[] = {{Held::Not, brand},
                                                 {Held::Pressed, brand.darker(120)},
                                                 {Held::Disabled, ThemeShades::of(dark).disabled}};
        for (const auto &[held, fill] : cases) {
            SCOPED_TRACE(std::to_string(int(held)) + (dark ? " dark" : ""));
            QWidget holder;
            holder.resize(200, 60);
            auto *button = new QPushButton(QStringLiteral("সংরক্ষণ"), &holder);
            button->setGeometry(10, 10, 160, 40);
            button->setEnabled(held != Held::Disabled);
            holder.show();
            QApplication::processEvents();
            button->setDown(held == Held::Pressed);
            EXPECT_EQ(shownAt(button).rgba(), fill.rgba());
        }
    }
}

// A scroll bar is 10 px thick, its handle in the theme's colour (its ends rounded) on no track and
// no arrows: at the top it starts at the bar's first pixel, at the bottom it ends on its last,
// never under 30 px.
TEST_F(LookStyleTest, AScrollBarIsItsHandleInTheThemeOnNoTrack)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const ThemeScope theme(dark);
        const QColor handle = ThemeShades::of(dark).scrollHandle;
        QWidget holder;
        holder.resize(100, 300);
        auto *bar = new QScrollBar(Qt::Vertical, &holder);
        bar->setRange(0, 10000);
        bar->setPageStep(10);
        holder.show();
        QApplication::processEvents();
        EXPECT_EQ(bar->sizeHint().width(), 10);
        bar->setGeometry(0, 0, 10, 300);
        const QColor page = holder.grab().toImage().pixelColor(50, 150);
        const auto column = [&] {
            QList<QRgb> shown;
            const QImage image = bar->grab().toImage();
            for (int y = 0; y < image.height(); ++y)
                shown << image.pixel(5, y);
            return shown;
        };
        QList<QRgb> shown = column();
        EXPECT_EQ(shown[3], handle.rgba());
        EXPECT_EQ(shown[26], handle.rgba());
        EXPECT_EQ(shown[31], page.rgba());
        EXPECT_EQ(shown.last(), page.rgba());
        bar->setValue(bar->maximum());
        shown = column();
        EXPECT_EQ(shown.first(), page.rgba());
        EXPECT_EQ(shown[shown.size() - 31], page.rgba());
        EXPECT_EQ(shown[shown.size() - 27], handle.rgba());
        EXPECT_EQ(shown[shown.size() - 4], handle.rgba());
    }
}

// A bar is 6 px thick: its track in the theme's tile colour, the part done in the brand from its
// start, in both themes. A busy bar shows half its length done at its start when first painted,
// which then slides along it while it is shown.
TEST_F(LookStyleTest, AProgressBarShowsThePartDoneAndABusyOneSlides)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const ThemeScope theme(dark);
        QWidget holder;
        holder.resize(300, 60);
        auto *bar = new QProgressBar(&holder);
        bar->setTextVisible(false);
        bar->setRange(0, 100);
        bar->setValue(25);
        EXPECT_EQ(bar->sizeHint().height(), 6);
        bar->setGeometry(0, 0, 200, 6);
        holder.show();
        QApplication::processEvents();
        const auto row = [&] {
            QList<QRgb> shown;
            const QImage image = bar->grab().toImage();
            for (int x = 0; x < image.width(); ++x)
                shown << image.pixel(x, 3);
            return shown;
        };
        const QRgb brand = AppColors::appBrandColor.rgba();
        const QRgb track = ThemeShades::of(dark).tile.rgba();
        QList<QRgb> shown = row();
        EXPECT_EQ(shown[10], brand);
        EXPECT_EQ(shown[45], brand);
        EXPECT_EQ(shown[55], track);
        EXPECT_EQ(shown[190], track);

        auto *busy = new QProgressBar(&holder);
        busy->setTextVisible(false);
        busy->setRange(0, 0);
        busy->setGeometry(0, 20, 200, 6);
        busy->show();
        QApplication::processEvents();
        const QImage first = busy->grab().toImage();
        EXPECT_EQ(first.pixel(10, 3), brand);
        EXPECT_EQ(first.pixel(95, 3), brand);
        EXPECT_EQ(first.pixel(105, 3), track);
        EXPECT_EQ(first.pixel(190, 3), track);
        EXPECT_TRUE(QTest::qWaitFor([&] { return busy->grab().toImage().pixel(105, 3) == brand; }, 10000));
    }
}

// Tabs have no shape: the chosen one is underlined across its bottom 3 px in the bar's tone and
// follows the choice; its bold text makes it wider than the same text not chosen, and the
// padding and underline are counted in its height.
TEST_F(LookStyleTest, TheChosenTabIsUnderlinedInTheBarsTone)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const ThemeScope theme(dark);
        auto *tabs = add(new QTabBar);
        tabs->setDrawBase(false);
        tabs->setExpanding(false);
        tabs->addTab(QStringLiteral("Customers"));
        tabs->addTab(QStringLiteral("Customers"));
        StyleLook::set(tabs, "tone", QStringLiteral("purple"));
        show();
        QFont bold = tabs->font();
        bold.setWeight(QFont::DemiBold);
        EXPECT_GE(tabs->tabRect(0).height(), QFontMetrics(bold).height() + 2 * 10 + 3);
        EXPECT_GT(tabs->tabRect(0).width(), tabs->tabRect(1).width());
        const auto underlined = [&](int index) {
            const QRect tab = tabs->tabRect(index);
            const QImage shown = tabs->grab().toImage();
            QList<bool> rows;
            for (int y = tab.bottom() - 3; y <= tab.bottom(); ++y)
                rows << (shown.pixelColor(tab.center().x(), y) == AppColors::purple);
            return rows;
        };
        EXPECT_EQ(underlined(0), QList<bool>({false, true, true, true}));
        EXPECT_EQ(underlined(1), QList<bool>({false, false, false, false}));
        tabs->setCurrentIndex(1);
        QApplication::processEvents();
        EXPECT_EQ(underlined(0), QList<bool>({false, false, false, false}));
        EXPECT_EQ(underlined(1), QList<bool>({false, true, true, true}));
        delete tabs;
    }
}

// A push button has no rule in the sheet (which would draw it itself): the style lays it out. Its
// size is its text in its look's size and weight (the weight of its state), inside its look's
// padding and border, and follows a state set while it is shown.
TEST_F(LookStyleTest, APushButtonIsLaidOutByItsLookInItsState)
{
    EXPECT_FALSE(LightThemes::lightTheme().styleSheet.contains(QLatin1String("QPushButton")));
    struct Case
    {
        QList<std::pair<const char *, QVariant>> properties;
        int pixelSize;
        QFont::Weight weight;
        QSize padding; // each side
        int border;
        int leastHeight = 0;
    };
    const Case cases[] = {
        {{}, 16, QFont::Bold, {30, 12}, 0},
        {{{"role", QStringLiteral("text")}}, 14, QFont::Medium, {12, 6}, 0},
        {{{"role", QStringLiteral("outlined")}}, 16, QFont::Bold, {30, 12}, 1},
        {{{"look", QStringLiteral("chip")}}, 13, QFont::Bold, {12, 3}, 1},
        {{{"look", QStringLiteral("chip")}, {"chosen", true}}, 13, QFont::DemiBold, {12, 3}, 1},
        {{{"look", QStringLiteral("chip")}, {"print", QStringLiteral("large")}}, 16, QFont::Bold, {12, 3}, 1},
        {{{"look", QStringLiteral("roundChip")}, {"chosen", true}}, 16, QFont::DemiBold, {14, 0}, 0},
        {{{"look", QStringLiteral("filledButton")}, {"fit", QStringLiteral("dialog")}},
         14,
         QFont::Bold,
         {18, 8},
         0},
        {{{"look", QStringLiteral("filledPill")}, {"pad", QStringLiteral("wide")}},
         16,
         QFont::Bold,
         {14, 0},
         0,
         44},
    };
    const ThemeScope theme;
    auto *button = add(new QPushButton(QStringLiteral("বিক্রি Sales")));
    show();
    QList<std::pair<const char *, QVariant>> previous;
    for (const Case &c : cases) {
        // Each case replaces the properties of the one before, on the same shown button.
        for (const auto &[property, value] : previous)
            StyleLook::set(button, property, QVariant());
        for (const auto &[property, value] : c.properties)
            StyleLook::set(button, property, value);
        previous = c.properties;
        QFont font = button->font();
        font.setPixelSize(c.pixelSize);
        font.setWeight(c.weight);
        const QSize text = QFontMetrics(font).size(Qt::TextShowMnemonic, button->text());
        const QSize room = 2 * c.padding + 2 * QSize(c.border, c.border);
        SCOPED_TRACE(c.properties.isEmpty() ? "shared"
                                            : c.properties.constLast().second.toString().toStdString());
        EXPECT_EQ(button->sizeHint(), QSize(text.width(), std::max(text.height(), c.leastHeight)) + room);
    }
}

// The style paints a push button in its own draw function from the option's state (the sheet
// leaves it to the style): a filled button's fill under the mouse, a link's text underlined there.
TEST_F(LookStyleTest, APushButtonIsPaintedFromItsOptionsState)
{
    const ThemeScope theme;
    auto *filled = add(new QPushButton(QStringLiteral("Save")));
    auto *link = add(new QPushButton(QStringLiteral("View all")));
    StyleLook::set(link, "look", QStringLiteral("viewAll"));
    show();
    const auto painted = [](QPushButton *button, bool hovered) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.state.setFlag(QStyle::State_MouseOver, hovered);
        QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(button->font());
        button->style()->drawControl(QStyle::CE_PushButton, &option, &painter, button);
        return image;
    };
    const QPoint inside(8, filled->height() / 2);
    EXPECT_EQ(painted(filled, false).pixelColor(inside).rgba(), AppColors::appBrandColor.rgba());
    EXPECT_EQ(painted(filled, true).pixelColor(inside).rgba(), AppColors::appBrandColor.lighter(110).rgba());
    EXPECT_NE(painted(link, true), painted(link, false));
    EXPECT_EQ(painted(link, false), painted(link, false));
}

// A chip not chosen keeps the sheet's plain look; chosen, the tone's fill.
TEST_F(LookStyleTest, AChipIsFilledWithItsToneOnlyWhileChosen)
{
    const ThemeScope theme;
    auto *chip = add(new QPushButton(QStringLiteral("Cash")));
    StyleLook::setChip(chip, false, QStringLiteral("purple"));
    show();
    EXPECT_NE(shownAt(chip), AppColors::purple);
    StyleLook::setChip(chip, true, QStringLiteral("purple"));
    QApplication::processEvents();
    EXPECT_EQ(shownAt(chip), AppColors::purple);
    StyleLook::setChip(chip, false, QStringLiteral("purple"));
    QApplication::processEvents();
    EXPECT_NE(shownAt(chip), AppColors::purple);
}

// A text's ink is its palette's: set before the first show, changed while shown, and kept across
// theme switches, which give every widget back the palette it had when first styled.
TEST_F(LookStyleTest, ALabelsInkHoldsAcrossThemeSwitchesAndChangesWhileShown)
{
    const ThemeScope theme;
    auto *figure = add(new QLabel(QStringLiteral("৳ ১২০")));
    auto *muted = add(new QLabel(QStringLiteral("মোট")));
    auto *plain = add(new QLabel(QStringLiteral("Total")));
    figure->setProperty("ink", QStringLiteral("red"));
    muted->setProperty("ink", QStringLiteral("muted"));
    show();
    EXPECT_EQ(figure->palette().color(QPalette::WindowText), AppColors::appRed);
    EXPECT_EQ(muted->palette().color(QPalette::WindowText), AppColors::wMutedText);

    StyleLook::set(figure, "ink", QStringLiteral("green"));
    EXPECT_EQ(figure->palette().color(QPalette::WindowText), AppColors::green);
    for (const bool dark : {true, false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::apply(*qApp, dark);
        QApplication::processEvents();
        EXPECT_EQ(figure->palette().color(QPalette::WindowText), AppColors::green);
        EXPECT_EQ(muted->palette().color(QPalette::WindowText),
                  dark ? AppColors::bMutedText : AppColors::wMutedText);
        EXPECT_EQ(plain->palette().color(QPalette::WindowText), ThemeShades::of(dark).text);
    }
    // An ink taken away gives the text back the theme's colour.
    StyleLook::set(figure, "ink", QString());
    EXPECT_EQ(figure->palette().color(QPalette::WindowText), ThemeShades::of(true).text);
}

// A box washed with a tone shows it over the page (a frame, and a label whose frame is a pill), and
// a frame none once it has no tone.
TEST_F(LookStyleTest, BoxesAreWashedWithTheirTone)
{
    const ThemeScope theme;
    auto *box = add(new QFrame);
    box->setFixedHeight(40);
    StyleLook::set(box, {{"look", QStringLiteral("softBox")}, {"tone", QStringLiteral("red")}});
    auto *pill = add(new QLabel(QStringLiteral("৩ টি")));
    pill->setFixedHeight(40);
    StyleLook::set(pill, {{"look", QStringLiteral("pill")}, {"tone", QStringLiteral("red")}});
    auto *bare = add(new QFrame);
    bare->setFixedHeight(40);
    show();
    const QColor page = shownAt(bare, QPoint(20, 20));
    for (QWidget *washedBox : {static_cast<QWidget *>(box), static_cast<QWidget *>(pill)}) {
        SCOPED_TRACE(washedBox->property("look").toString().toStdString());
        const QColor washed = shownAt(washedBox, QPoint(20, 1));
        EXPECT_NE(washed, page);
        EXPECT_GT(washed.red(), washed.blue());
    }
    StyleLook::set(box, "tone", QString());
    QApplication::processEvents();
    EXPECT_EQ(shownAt(box, QPoint(20, 1)), page);
}

// A surface is a frame the style fills from its look, a badge a label filled under its ink, a
// heading and a divider coloured by theirs: the sheet names none of their colours, and a switch
// retones them while shown.
TEST_F(LookStyleTest, SurfacesBadgesAndTextsTakeTheTablesColoursInBothThemes)
{
    const ThemeScope theme;
    auto *track = add(new QFrame);
    track->setFixedHeight(40);
    StyleLook::set(track, "look", QStringLiteral("typeTrack"));
    auto *badge = add(new QLabel(QStringLiteral("কম স্টক")));
    StyleLook::set(badge, "look", QStringLiteral("lowStockTag"));
    auto *heading = add(new QLabel(QStringLiteral("Invoice")));
    StyleLook::set(heading, "look", QStringLiteral("sectionHeading"));
    auto *divider = add(new QFrame);
    divider->setFrameShape(QFrame::HLine);
    StyleLook::set(divider, "look", QStringLiteral("divider"));
    show();
    QColor line = AppColors::grey;
    line.setAlpha(90);
    for (const bool dark : {false, true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::apply(*qApp, dark);
        QApplication::processEvents();
        EXPECT_EQ(shownAt(track, QPoint(20, 20)), ThemeShades::of(dark).quietFill);
        EXPECT_EQ(shownAt(badge, QPoint(3, badge->height() / 2)), AppColors::appRed);
        EXPECT_EQ(badge->palette().color(QPalette::WindowText), ThemeShades::of(dark).onFill);
        EXPECT_EQ(heading->palette().color(QPalette::WindowText), AppColors::appBrandColor);
        EXPECT_EQ(divider->palette().color(QPalette::WindowText), line);
    }
    const QString sheet = LightThemes::lightTheme().styleSheet;
    for (const char *look : {"typeTrack", "lowStockTag", "sectionHeading", "divider"}) {
        const QString name = QStringLiteral("[look=\"%1\"]").arg(QLatin1String(look));
        for (const QString &rule : sheet.split(QLatin1Char('}'))) {
            if (rule.section(QLatin1Char('{'), 0, 0).contains(name)) {
                EXPECT_FALSE(
                    rule.section(QLatin1Char('{'), 1)
                        .contains(QRegularExpression(QStringLiteral("color|background|border|image"))))
                    << rule.toStdString();
            }
        }
    }
}

// A tool button of the shared look is washed in the brand under the mouse, in both themes; a
// field's own button shows only its icon.
TEST_F(LookStyleTest, AToolButtonIsWashedInTheBrandUnderTheMouse)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const ThemeScope theme(dark);
        QWidget holder;
        holder.resize(300, 60);
        auto *button = new QToolButton(&holder);
        button->setGeometry(10, 10, 40, 40);
        auto *field = new QLineEdit(&holder);
        field->setGeometry(60, 10, 200, 40);
        field->addAction(QIcon(), QLineEdit::TrailingPosition);
        auto *fieldButton = field->findChild<QToolButton *>();
        ASSERT_NE(fieldButton, nullptr);
        holder.show();
        QApplication::processEvents();
        const QPoint top(20, 6);
        const QColor page = shownAt(button, top);
        const QColor fieldPlain = shownAt(fieldButton, top);
        for (QToolButton *hovered : {button, fieldButton})
            hovered->setAttribute(Qt::WA_UnderMouse);
        const QColor washed = shownAt(button, top);
        EXPECT_NE(washed, page);
        EXPECT_GT(washed.green(), washed.red() + 10);
        EXPECT_EQ(shownAt(fieldButton, top), fieldPlain);
    }
}

// A line is framed in the brand (2 px) while typed in, in red while refused (2 px typed in), and
// in its tone over them while typed in; the frames take no room from its text.
TEST_F(LookStyleTest, ALinesFrameFollowsItsStateAndTone)
{
    struct Case
    {
        bool typedIn;
        bool refused;
        const char *tone;
        QColor frame;
    };
    const QColor purple = StyleLook::toneColor(QStringLiteral("purple"));
    const Case cases[] = {
        {true, false, "", AppColors::appBrandColor},
        {false, true, "", AppColors::appRed},
        {true, true, "", AppColors::appRed},
        {true, false, "purple", purple},
        {true, true, "purple", purple},
    };
    const ThemeScope theme;
    auto *field = add(new QLineEdit(QStringLiteral("নাম")));
    auto *other = add(new QLineEdit);
    show();
    QApplication::setActiveWindow(&window);
    other->setFocus();
    QApplication::processEvents();
    const QColor idle = shownAt(field, QPoint(field->width() / 2, 0));
    const QColor inside = shownAt(field, QPoint(field->width() / 2, 1));
    EXPECT_NE(idle, AppColors::appBrandColor);
    EXPECT_NE(idle, AppColors::appRed);
    const auto textRoom = [&] {
        QStyleOptionFrame option;
        option.initFrom(field);
        return field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    };
    const QRect room = textRoom();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.typedIn << c.refused << c.tone);
        StyleLook::set(field, {{"error", c.refused}, {"tone", QString::fromLatin1(c.tone)}});
        (c.typedIn ? field : other)->setFocus();
        QApplication::processEvents();
        for (const int y : {0, 1})
            EXPECT_EQ(shownAt(field, QPoint(field->width() / 2, y)), c.typedIn || y == 0 ? c.frame : inside);
        EXPECT_EQ(textRoom(), room);
    }
}

// A tool button measures its icon, 3 px more and its padding (6 px a side; an icon button has
// none), and holds its icon still while held down; an icon button is washed in its tone under the
// mouse.
TEST_F(LookStyleTest, AToolButtonIsSizedByItsIconAndAnIconButtonTakesItsTone)
{
    const ThemeScope theme;
    QPixmap glyph(24, 24);
    glyph.fill(Qt::black);
    auto *plain = add(new QToolButton);
    plain->setIconSize(QSize(24, 24));
    plain->setIcon(QIcon(glyph));
    auto *icon = add(new QToolButton);
    icon->setIconSize(QSize(24, 24));
    icon->setIcon(QIcon(glyph));
    StyleLook::set(icon, {{"look", QStringLiteral("icon")},
                          {"corner", QStringLiteral("18")},
                          {"tone", QStringLiteral("red")}});
    show();
    EXPECT_EQ(plain->sizeHint(), QSize(39, 39));
    EXPECT_EQ(icon->sizeHint(), QSize(27, 27));

    plain->setFixedSize(40, 40);
    QApplication::processEvents();
    const QImage up = plain->grab().toImage();
    plain->setDown(true);
    EXPECT_EQ(plain->grab().toImage(), up);

    icon->setFixedSize(40, 40);
    QApplication::processEvents();
    const QPoint edge(20, 2);
    EXPECT_EQ(shownAt(icon, edge), shownAt(plain, edge));
    icon->setAttribute(Qt::WA_UnderMouse);
    const QColor washed = shownAt(icon, edge);
    EXPECT_GT(washed.red(), washed.green() + 10);
}

// The ledger's filter is a row of three: the ends rounded wide on their outer side, and every
// inner corner rounded as the shared filled look has it, chosen or not.
TEST_F(LookStyleTest, EveryCornerOfTheLedgersFilterIsRounded)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const ThemeScope theme(dark);
        QWidget holder;
        holder.resize(380, 60);
        const char *ends[] = {"first", "", "last"};
        QList<QPushButton *> buttons;
        for (int i = 0; i < 3; ++i) {
            auto *button = new QPushButton(QStringLiteral("বাকি"), &holder);
            // Once any earlier test has used the keyboard, the ring round the focused button would lie
            // over its corners.
            button->setFocusPolicy(Qt::NoFocus);
            button->setGeometry(10 + 120 * i, 10, 120, 36);
            StyleLook::set(button, {{"look", QStringLiteral("ledgerFilter")},
                                    {"end", QString::fromLatin1(ends[i])},
                                    {"chosen", i == 1}});
            buttons << button;
        }
        holder.show();
        QApplication::processEvents();
        const QImage shown = holder.grab().toImage();
        const QColor page = shown.pixelColor(5, 5);
        for (const QPushButton *button : buttons) {
            const QRect r = button->geometry();
            SCOPED_TRACE(button->property("end").toString().toStdString());
            EXPECT_NE(shown.pixelColor(r.center().x(), r.top() + 2), page);
            for (const QPoint corner : {r.topLeft() + QPoint(1, 1), r.topRight() + QPoint(-1, 1),
                                        r.bottomLeft() + QPoint(1, -1), r.bottomRight() + QPoint(-1, -1)})
                EXPECT_EQ(shown.pixelColor(corner), page);
        }
    }
}

// A tip is framed in the theme's line and filled with its card colour, its text kept off the frame
// as far as when a sheet framed (1 px) and padded (4 px) it: 11 px on each side ("Back" was 57 by 42
// in the shipped font).
TEST_F(LookStyleTest, ATipIsFramedAndFilledInTheTheme)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const ThemeScope theme(dark);
        auto *anchor = add(new QPushButton(QStringLiteral("Trash")));
        show();
        QToolTip::showText(anchor->mapToGlobal(QPoint(4, 4)), QStringLiteral("Trash"), anchor);
        QApplication::processEvents();
        QWidget *tip = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                tip = w;
        ASSERT_NE(tip, nullptr);
        const ThemeShades &s = ThemeShades::current();
        const QImage shown = tip->grab().toImage();
        EXPECT_EQ(shown.pixelColor(tip->width() / 2, 0), s.border);
        EXPECT_EQ(shown.pixelColor(2, tip->height() / 2), s.card);
        const QFontMetrics metrics(tip->font());
        const QSize text = metrics.boundingRect(QRect(), Qt::AlignLeft, QStringLiteral("Back")).size();
        QToolTip::showText(anchor->mapToGlobal(QPoint(4, 4)), QStringLiteral("Back"), anchor);
        QApplication::processEvents();
        // The label's indent and the tip's own extra pixel widen it by 2 more.
        EXPECT_EQ(tip->size(), text + QSize(2 * 11 + 2, 2 * 11));
        QToolTip::hideText();
        QApplication::processEvents();
        delete anchor;
    }
}

// A box's list opened by keys in a fresh window marks the row Enter would pick, and shows every row
// whole inside its frame: the first row lay over the top line and the list came 2 px short.
TEST_F(LookStyleTest, AnOpenBoxMarksItsCurrentRowInsideItsFrame)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const ThemeScope theme(dark);
        QWidget fresh;
        fresh.resize(300, 300);
        auto *box = new QComboBox(&fresh);
        box->setGeometry(20, 20, 200, 40);
        box->addItems({QStringLiteral("Cash"), QStringLiteral("bKash"), QStringLiteral("ব্যাংক")});
        box->setCurrentIndex(1);
        fresh.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView *list = box->view();
        QWidget *popup = list->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        QTest::keyClick(list, Qt::Key_Down);
        QApplication::processEvents();
        EXPECT_EQ(list->currentIndex().row(), 2) << "the row Enter would pick";

        const ThemeShades &s = ThemeShades::current();
        const QImage shown = popup->grab().toImage();
        const auto rowAt = [&](int row) {
            const QRect rect = list->visualRect(list->model()->index(row, 0));
            return QRect(list->viewport()->mapTo(popup, rect.topLeft()), rect.size());
        };
        // Beyond the text, a little inside the row's right edge; on the row's top line.
        const auto fillOf = [&](int row) {
            return shown.pixelColor(rowAt(row).right() - 4, rowAt(row).center().y());
        };
        const auto topOf = [&](int row) {
            return shown.pixelColor(rowAt(row).center().x(), rowAt(row).top());
        };
        EXPECT_NE(fillOf(2), fillOf(0)) << fillOf(2).name().toStdString();
        EXPECT_EQ(fillOf(0), fillOf(1)) << "only the current row is marked";
        EXPECT_EQ(topOf(2), AppColors::appBrandColor) << "outlined";
        EXPECT_EQ(topOf(1), fillOf(1)) << "not outlined";
        // The frame's line shows all round the rows, and every row shows whole within it.
        EXPECT_EQ(shown.pixelColor(popup->width() / 2, 0), s.border);
        EXPECT_EQ(shown.pixelColor(popup->width() / 2, popup->height() - 1), s.border);
        EXPECT_GE(rowAt(0).top(), 1);
        EXPECT_LE(rowAt(2).bottom(), popup->height() - 2);
        QTest::keyClick(list, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(box->currentIndex(), 2);
    }
}

// Boxes and ticks take the room they took when the sheet laid them out, in both themes, at rest,
// typed in and in a form's tone: a box's text and drop-down inside its frame and padding (a form's
// frame 2 px wide while typed in, its text a pixel further in), a spin box's line beside its arrows,
// a tick's mark and text inside its look's padding.
TEST_F(LookStyleTest, BoxesAndTicksKeepTheirRoomInEveryThemeAndState)
{
    struct BoxCase
    {
        const char *look;
        bool typedIn;
        int height;
        QRect text;
        QRect dropDown;
    };
    const BoxCase boxes[] = {
        {"", false, 44, {13, 11, 168, 22}, {193, 1, 24, 42}},
        {"", true, 44, {13, 11, 168, 22}, {192, 2, 24, 40}},
        {"formField", false, 38, {10, 8, 174, 22}, {193, 1, 24, 36}},
        {"formField", true, 38, {11, 9, 172, 20}, {192, 2, 24, 34}},
    };
    struct TickCase
    {
        const char *look;
        bool radio;
        int height;
        QRect mark;
        int textLeft;
        QSize room; // around the mark and text, each side
        int spacing;
    };
    const TickCase ticks[] = {
        {"", false, 22, {0, 1, 20, 20}, 26, {0, 0}, 6},
        {"dangerTick", false, 44, {11, 12, 20, 20}, 41, {11, 7}, 10},
        {"", true, 21, {0, 3, 14, 14}, 20, {0, 0}, 6},
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const ThemeScope theme(dark);
        QWidget holder;
        holder.resize(300, 100);
        auto *other = new QLineEdit(&holder);
        other->setGeometry(0, 60, 100, 40);
        holder.show();
        QApplication::setActiveWindow(&holder);
        for (const BoxCase &c : boxes) {
            SCOPED_TRACE(testing::Message() << c.look << (c.typedIn ? " typed in" : ""));
            QComboBox box(&holder);
            box.addItems({QStringLiteral("pcs"), QStringLiteral("কেজি kg")});
            if (*c.look)
                StyleLook::set(&box,
                               {{"look", QString::fromLatin1(c.look)}, {"tone", QStringLiteral("purple")}});
            box.setGeometry(0, 0, 218, c.height);
            box.show();
            (c.typedIn ? static_cast<QWidget *>(&box) : other)->setFocus();
            QApplication::processEvents();
            // Measured at rest, as a box is laid out.
            if (!c.typedIn) {
                EXPECT_EQ(box.sizeHint().height(), c.height);
            }
            QStyleOptionComboBox option;
            option.initFrom(&box);
            option.subControls = QStyle::SC_All;
            const QStyle *style = box.style();
            EXPECT_EQ(style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box),
                      c.text);
            EXPECT_EQ(style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &box),
                      c.dropDown);
        }
        QComboBox shared(&holder);
        QComboBox form(&holder);
        StyleLook::set(&form, "look", QStringLiteral("formField"));
        for (QComboBox *box : {&shared, &form}) {
            box->addItems({QStringLiteral("pcs"), QStringLiteral("কেজি kg")});
            box->show();
        }
        QApplication::processEvents();
        EXPECT_EQ(shared.sizeHint().width() - form.sizeHint().width(), 2 * (13 - 10));

        QSpinBox spin(&holder);
        QDoubleSpinBox money(&holder);
        QDateEdit day(QDate(2026, 3, 14), &holder);
        for (QAbstractSpinBox *box : std::initializer_list<QAbstractSpinBox *>{&spin, &money, &day}) {
            SCOPED_TRACE(box->metaObject()->className());
            box->setGeometry(0, 0, 218, 43);
            box->show();
            for (const bool typedIn : {false, true}) {
                (typedIn ? static_cast<QWidget *>(box) : other)->setFocus();
                QApplication::processEvents();
                EXPECT_EQ(box->sizeHint().height(), 43);
                EXPECT_EQ(box->findChild<QLineEdit *>()->geometry(), QRect(13, 11, 178, 21));
            }
        }

        for (const TickCase &c : ticks) {
            SCOPED_TRACE(testing::Message() << c.look << (c.radio ? " radio" : " tick"));
            const QString text = QStringLiteral("আমি বুঝেছি I understand");
            std::unique_ptr<QAbstractButton> tick;
            if (c.radio)
                tick = std::make_unique<QRadioButton>(text, &holder);
            else
                tick = std::make_unique<QCheckBox>(text, &holder);
            if (*c.look)
                StyleLook::set(tick.get(), "look", QString::fromLatin1(c.look));
            tick->setGeometry(0, 0, 218, c.height);
            tick->show();
            QApplication::processEvents();
            QStyleOptionButton option;
            option.initFrom(tick.get());
            const QStyle *style = tick->style();
            const QRect mark = style->subElementRect(c.radio ? QStyle::SE_RadioButtonIndicator
                                                             : QStyle::SE_CheckBoxIndicator,
                                                     &option, tick.get());
            const QRect words = style->subElementRect(
                c.radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, tick.get());
            EXPECT_EQ(mark, c.mark);
            EXPECT_EQ(words, QRect(c.textLeft, c.room.height(), 218 - c.textLeft - c.room.width(),
                                   c.height - 2 * c.room.height()));
            // As the button measures its text.
            const QSize textSize =
                style->itemTextRect(tick->fontMetrics(), QRect(), Qt::TextShowMnemonic, false, text).size();
            EXPECT_EQ(tick->sizeHint(), QSize(textSize.width() + c.mark.width() + c.spacing,
                                              std::max(textSize.height(), c.mark.height())) +
                                            2 * c.room);
        }
    }
}

// The sheet names no box's, tick's or calendar's colour, frame or picture: the style paints a box's
// frame in its state (the theme's line at rest, the brand's typed in), a tick's mark filled once
// ticked (a deleting question's in red, on its own wash), a spin box's and a calendar's year's box,
// and a picker's calendar's header in its tone.
TEST_F(LookStyleTest, BoxesTicksAndTheCalendarArePaintedByTheStyleInTheirState)
{
    const QString sheet = LightThemes::lightTheme().styleSheet;
    for (const char *named :
         {"QCheckBox", "QRadioButton", "::indicator", "::drop-down", "::down-arrow", "QComboBox[",
          "QToolButton:hover", "menu-indicator", "qt_calendar_navigationbar { border"})
        EXPECT_FALSE(sheet.contains(QLatin1String(named))) << named;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const ThemeScope theme(dark);
        const ThemeShades &s = ThemeShades::current();
        QWidget holder;
        holder.resize(320, 300);
        auto *box = new QComboBox(&holder);
        box->addItems({QStringLiteral("নগদ Cash")});
        box->setGeometry(10, 10, 200, 44);
        auto *spin = new QSpinBox(&holder);
        spin->setGeometry(10, 60, 200, 43);
        auto *tick = new QCheckBox(QStringLiteral("Ticked"), &holder);
        tick->setGeometry(10, 110, 200, 22);
        auto *danger = new QCheckBox(QStringLiteral("আমি বুঝেছি"), &holder);
        StyleLook::set(danger, "look", QStringLiteral("dangerTick"));
        danger->setGeometry(10, 140, 200, 44);
        auto *other = new QLineEdit(&holder);
        other->setGeometry(10, 200, 200, 40);
        holder.show();
        QApplication::setActiveWindow(&holder);
        other->setFocus();
        QApplication::processEvents();

        const QPoint edge(100, 0);
        EXPECT_EQ(shownAt(box, edge), s.strongBorder);
        EXPECT_EQ(shownAt(spin, edge), s.strongBorder);
        box->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(shownAt(box, edge), AppColors::appBrandColor);
        EXPECT_EQ(shownAt(box, QPoint(100, 1)), AppColors::appBrandColor) << "2 px wide";

        // Inside the mark's frame, clear of the tick.
        const QPoint markFill(3, 11);
        const QPoint dangerMarkFill(11 + 3, 22);
        const QColor page = shownAt(tick, markFill);
        EXPECT_EQ(shownAt(tick, QPoint(10, 1)), s.strongBorder);
        EXPECT_EQ(shownAt(danger, QPoint(11 + 10, 12)), AppColors::grey);
        const QColor dangerWash = shownAt(danger, QPoint(100, 4));
        EXPECT_NE(dangerWash, page);
        for (QCheckBox *box : {tick, danger})
            box->setChecked(true);
        QApplication::processEvents();
        EXPECT_EQ(shownAt(tick, markFill), AppColors::appBrandColor);
        EXPECT_EQ(shownAt(danger, dangerMarkFill), AppColors::appRed);
        EXPECT_NE(shownAt(danger, QPoint(100, 4)), dangerWash) << "washed red once ticked";
        EXPECT_GT(shownAt(danger, QPoint(100, 4)).red(), shownAt(danger, QPoint(100, 4)).green());

        // A picker's calendar: its header in the picker's tone, the year typed in a white box.
        DatePickerDialog picker(QDate(2026, 3, 14), QDate(2020, 1, 1), QDate(2030, 12, 31), AppColors::appRed,
                                &holder);
        picker.show();
        QApplication::processEvents();
        auto *bar = picker.calendar()->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"));
        ASSERT_NE(bar, nullptr);
        QColor tone;
        for (const QWidget *w = bar->parentWidget(); w && !tone.isValid(); w = w->parentWidget())
            if (w->property("look").toString() == QLatin1String("picker"))
                tone = StyleLook::toneColor(w->property("tone").toString());
        ASSERT_TRUE(tone.isValid());
        EXPECT_EQ(shownAt(bar, QPoint(bar->width() / 2, bar->height() - 2)), tone);
        auto *year = picker.calendar()->findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton"));
        ASSERT_NE(year, nullptr);
        QTest::mouseClick(year, Qt::LeftButton);
        QApplication::processEvents();
        auto *yearBox = picker.calendar()->findChild<QSpinBox *>(QStringLiteral("qt_calendar_yearedit"));
        ASSERT_NE(yearBox, nullptr);
        ASSERT_TRUE(yearBox->isVisible());
        EXPECT_EQ(shownAt(yearBox, QPoint(yearBox->width() / 2, 1)), s.onFill);
    }
}

} // namespace
