#include "core/app_colors.h"
#include "widgets/look_parts.h"
#include "widgets/theme_shades.h"
#include "widgets/tone_table.h"

#include <QFrame>
#include <QLineEdit>
#include <QToolButton>

namespace LookParts {

namespace {

// A field of the shared look: framed in the theme's line until typed in, when the sheet frames it
// in the brand (or in red while refused).
bool sharedField(const QWidget *widget)
{
    if (!textField(widget) || !lookOf(widget).isEmpty() || inCalendar(widget))
        return false;
    // The line edit inside a spin box or an editable box is framed by its box.
    const QWidget *parent = widget->parentWidget();
    return !(parent && (parent->inherits("QAbstractSpinBox") || parent->inherits("QComboBox")));
}

} // namespace

// A tool button of the shared look, in the theme's icon colour; the buttons of a field, a calendar
// or a picker have their own.
bool plainToolButton(const QToolButton *tool)
{
    if (!lookOf(tool).isEmpty() || inCalendar(tool) || tool->objectName() == QLatin1String("pickerArrow"))
        return false;
    for (const QWidget *w = tool->parentWidget(); w; w = w->parentWidget())
        if (lookOf(w) == QLatin1String("bareField"))
            return false;
    return true;
}

// The fills and frames of the theme's surfaces, fields and bars, drawn under what the widget
// draws itself.
std::optional<Dress> themeBox(const QWidget *widget)
{
    const ThemeShades &s = ThemeShades::current();
    const QColor grey = AppColors::grey;
    const QString name = widget->objectName();
    const QString look = lookOf(widget);
    const bool typing = widget->hasFocus();
    if (const auto *tool = qobject_cast<const QToolButton *>(widget)) {
        // Washed in the brand under the mouse; a line edit's own buttons paint only their icon.
        if (!plainToolButton(tool) || qobject_cast<const QLineEdit *>(tool->parentWidget()) ||
            !drawnHovered(tool))
            return {};
        return boxedDress(s.brandTint, {}, 18);
    }
    if (textField(widget)) {
        if (sharedField(widget)) {
            if (typing || flag(widget, "error"))
                return {};
            return boxedDress({}, s.strongBorder, 10);
        }
        if (look == QLatin1String("formField")) {
            const bool off = !widget->isEnabled() && qobject_cast<const QLineEdit *>(widget);
            return boxedDress(off ? QColor() : s.card, typing ? QColor() : s.fieldBorder, 10);
        }
        if (look == QLatin1String("listSearch"))
            return boxedDress(s.card, typing ? QColor() : washed(grey, s.dark ? 90 : 70), 12);
        if (look == QLatin1String("bookField")) {
            const QString shape = widget->property("shape").toString();
            const qreal radius = shape == QLatin1String("search") ? 19
                                 : shape == QLatin1String("pill") ? 16
                                                                  : 10;
            return boxedDress(s.card, typing ? QColor() : s.fieldBorder, radius);
        }
        if (look == QLatin1String("searchField"))
            return boxedDress(s.card, typing ? QColor() : washed(grey, 140), 10);
        if (look == QLatin1String("stripSearch"))
            return typing || flag(widget, "error") ? std::nullopt
                                                   : std::optional(boxedDress({}, s.strongBorder, 17));
        return {};
    }
    if (widget->inherits("QProgressBar")) {
        if (look == QLatin1String("thickProgress") || look == QLatin1String("thinProgress"))
            return {};
        return boxedDress(s.tile, {}, 3);
    }
    if (look == QLatin1String("periodSwitch"))
        return boxedDress(washed(AppColors::appBrandColor, s.dark ? 50 : 28), {}, 10);
    if (look == QLatin1String("typeTrack"))
        return boxedDress(s.quietFill, {}, 12);
    if (look == QLatin1String("dialogBody"))
        return boxedDress(s.background, {}, 0);
    if (look == QLatin1String("bottomBar"))
        return boxedDress(s.card, {}, 0);
    if (!qobject_cast<const QFrame *>(widget))
        return {};
    const QString role = roleOf(widget);
    if (role == QLatin1String("appBar")) {
        Dress dress = boxedDress(s.appBar, {}, 0);
        dress.bottomLine = s.border;
        return dress;
    }
    if (role == QLatin1String("card")) {
        if (look == QLatin1String("backupCard"))
            return boxedDress(s.card, {}, 14);
        if (look == QLatin1String("dangerTile"))
            return {};
        return boxedDress(s.surface, {}, 12);
    }
    if (role == QLatin1String("tile"))
        return boxedDress(s.tile, {}, 10);
    if (role == QLatin1String("dialogCard"))
        return boxedDress(s.surface, {}, 24);
    if (look == QLatin1String("summaryCard"))
        return boxedDress(s.card, washed(grey, 90), 12);
    if (look == QLatin1String("statCard"))
        return boxedDress(s.card, washed(grey, s.dark ? 90 : 80), 10);
    if (look == QLatin1String("summaryPanel"))
        return boxedDress(s.card, AppColors::appBrandColor, 12);
    if (look == QLatin1String("returnLine")) {
        if (flag(widget, "chosen"))
            return {};
        if (flag(widget, "done"))
            return boxedDress(washed(grey, s.dark ? 50 : 36), {}, 10);
        return boxedDress(s.card, washed(grey, 90), 10);
    }
    if (look == QLatin1String("lowStockRow"))
        return boxedDress(washed(AppColors::appRed, s.dark ? 36 : 16),
                          washed(AppColors::appRed, s.dark ? 90 : 60), 10);
    if (look == QLatin1String("pickerBar")) {
        Dress dress = boxedDress(s.card, {}, 0);
        dress.bottomLine = washed(grey, 60);
        return dress;
    }
    if (look == QLatin1String("outlinedSummary"))
        return boxedDress(s.card, washed(grey, s.dark ? 60 : 50), 14);
    if (look == QLatin1String("plainSummary"))
        return boxedDress(s.card, {}, 16);
    if (look == QLatin1String("infoCard"))
        return boxedDress(s.card, washed(grey, 60), 14);
    if (look == QLatin1String("filterPanel"))
        return boxedDress(washed(AppColors::appBrandColor, s.dark ? 30 : 18), {}, 12);
    if (look == QLatin1String("walletTile")) {
        Dress dress = boxedDress(s.card, {}, 10);
        dress.leftBand = AppColors::appBrandColor;
        return dress;
    }
    if (look == QLatin1String("formCard"))
        return boxedDress(s.card, {}, 14);
    if (look == QLatin1String("fieldFrame"))
        return boxedDress(s.card, s.fieldBorder, 10);
    if (look == QLatin1String("previewCard"))
        return boxedDress(s.quietFill, {}, 14);
    if (look == QLatin1String("fileNotice")) {
        const QString state = widget->property("state").toString();
        if (state == QLatin1String("unreadable"))
            return boxedDress(s.unreadableFill, {}, 0);
        if (state == QLatin1String("readOnly"))
            return boxedDress(s.readOnlyFill, {}, 0);
    }
    return {};
}

// The looks of boxes, badges and markers in a tone: their fill and border only, under what the
// widget draws itself.
std::optional<Dress> boxDress(const QWidget *widget)
{
    const QString look = lookOf(widget);
    const QString name = widget->objectName();
    const bool dark = ThemeShades::current().dark;
    if (name == QLatin1String("pickerValue") || name == QLatin1String("pickerPeriod") ||
        name == QLatin1String("pickerArrow")) {
        const QColor c = pickerTone(widget);
        if (!c.isValid())
            return {};
        if (name == QLatin1String("pickerArrow")) {
            if (!drawnHovered(widget))
                return {};
            return boxedDress(washed(c, 36), {}, 10);
        }
        Dress dress = boxedDress(washed(c, 36), widget->hasFocus() ? c : QColor(), 12);
        dress.borderWidth = 2;
        return dress;
    }
    if (name == QLatin1String("qt_calendar_navigationbar")) {
        const QColor c = pickerTone(widget);
        if (!c.isValid())
            return {};
        Dress dress = boxedDress(c, {}, 10);
        dress.roundedSide = Qt::TopEdge;
        return dress;
    }
    if (look == QLatin1String("icon")) {
        if (!drawnHovered(widget))
            return {};
        const QColor c = toneOfWidget(widget);
        return boxedDress(washed(c.isValid() ? c : AppColors::appBrandColor, 40), {},
                          widget->property("corner").toInt() == 18 ? 18 : 20);
    }
    const QColor c = toneOfWidget(widget);
    // A pill without a tone sits on a header band: white on a white wash.
    if (look == QLatin1String("pill"))
        return boxedDress(c.isValid() ? washed(c, 36) : washed(ThemeShades::current().onFill, 56), {}, 11);
    if (!c.isValid())
        return {};
    if (look == QLatin1String("tintedBox"))
        return boxedDress(washed(c, 28), washed(c, 84), 12);
    if (look == QLatin1String("softBox"))
        return boxedDress(washed(c, 36), {}, 8);
    if (look == QLatin1String("dueBox"))
        return boxedDress(washed(c, 30), {}, 10);
    if (look == QLatin1String("itemRow"))
        return flag(widget, "trouble") ? boxedDress(washed(c, 26), washed(c, 200), 12)
                                       : boxedDress(washed(c, 14), washed(c, 70), 12);
    if (look == QLatin1String("returnHeader"))
        return boxedDress(washed(c, dark ? 50 : 30), {}, 12);
    if (look == QLatin1String("returnSummary"))
        return boxedDress(ThemeShades::current().card, washed(c, 90), 12);
    if (look == QLatin1String("returnLine")) {
        if (!flag(widget, "chosen"))
            return {};
        // The sheet's 1.5 px border, which it draws 2 px wide.
        Dress dress = boxedDress(washed(c, dark ? 40 : 22), c, 10);
        dress.borderWidth = 2;
        return dress;
    }
    if (look == QLatin1String("iconTile"))
        return boxedDress(washed(c, 40), {}, 10);
    if (look == QLatin1String("tabIndicator"))
        return boxedDress(c, {}, 1);
    if (look == QLatin1String("roundBadge"))
        return boxedDress(washed(c, widget->property("wash").toString() == QLatin1String("strong") ? 40 : 36),
                          {}, widget->property("badge").toString() == QLatin1String("large") ? 36 : 32);
    if (look == QLatin1String("sample") || look == QLatin1String("sampleTag")) {
        Dress dress = boxedDress(washed(c, 30), {}, 8);
        dress.roundedSide = look == QLatin1String("sample") ? Qt::RightEdge : Qt::LeftEdge;
        return dress;
    }
    if (look == QLatin1String("dangerTile"))
        return boxedDress(washed(c, 28), {}, 12);
    if (look == QLatin1String("headerBand"))
        return boxedDress(c, {}, 16);
    if (look == QLatin1String("noteCard"))
        return boxedDress(washed(c, 30), washed(c, 120), 14);
    if (look == QLatin1String("balanceCard"))
        return boxedDress(washed(c, 30), washed(c, 70), 12);
    if (look == QLatin1String("kindSwitch"))
        return boxedDress({}, washed(c, 150), 12);
    if (look == QLatin1String("totalCard"))
        return boxedDress(ThemeShades::current().card, washed(c, 90), 14);
    if (look == QLatin1String("versionChip"))
        return boxedDress(washed(c, 26), washed(c, 80), 12);
    return {};
}

// A line or a note in a tone, framed in it while typed in.
bool toneFramed(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || widget->inherits("QPlainTextEdit") ||
           widget->inherits("QTextEdit");
}

// A field with a tone frames the keyboard in it, over the sheet's frame in the brand; a plain field
// in the tone of its page.
QColor focusFrameOf(const QWidget *field)
{
    if (!toneFramed(field) || !field->hasFocus())
        return {};
    if (const QColor own = toneOfWidget(field); own.isValid() || !lookOf(field).isEmpty())
        return own;
    for (const QWidget *w = field->parentWidget(); w; w = w->parentWidget())
        if (const QColor page = w->property(StyleLook::kPageTone).value<QColor>(); page.isValid())
            return page;
    return {};
}

} // namespace LookParts
