/*
 * Derives the shared window look's colours from the application palette and keeps every text
 * colour it sets at the required contrast on the ground it is drawn on. Contrast comes from WCAG
 * relative luminance, and readableOn keeps a colour that already reads or else walks its HSL
 * lightness towards black or white. setGround and setTextColour store their request as dynamic
 * properties on the widget before applying it. This lets applyWindowLook replay the requests over
 * all children whenever a LookKeeper sees the application palette change. frame and label build
 * the bordered widgets of the look on top of these.
 */
#include "ui/WindowLook.h"

#include "ui/ValueLabel.h"

#include <QApplication>
#include <QEvent>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ui {
namespace {

// Bold 8.25 point with a sans-serif style hint, so a family the system lacks falls back to a
// sans-serif face rather than any face.
QFont fontOf(const QString& family) {
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setBold(true);
    return font;
}

// Every colour written here is written to these three groups, so a window reads the same whether
// focused, unfocused or disabled.
constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

// Where a ground and its text colour are kept, so that a change of palette can derive them again.
constexpr const char* kGroundProperty = "bovanelGround";
constexpr const char* kGroundRoleProperty = "bovanelGroundRole";
constexpr const char* kTextIntentProperty = "bovanelTextIntent";

// Turns an sRGB channel in 0..1 into linear light: 0.5 gives ((0.5 + 0.055) / 1.055)^2.4 ≈ 0.214,
// while values up to 0.04045 use the straight segment instead.
double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Relative luminance, 0 for black and 1 for white; the window grey 192,192,192 has channels 0.753,
// each ≈ 0.527 linear, so its luminance is ≈ 0.527.
double luminance(const QColor& c) {
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// Below this luminance white text reads better than black.
constexpr double kMidLuminance = 0.179;

// Moves each RGB channel a `share` of the way from a to b: 0 keeps a, 1 gives b, 0.1 gives nine
// parts a to one part b; the result is always opaque.
QColor blend(const QColor& a, const QColor& b, double share) {
    const auto mix = [share](double x, double y) { return x + (y - x) * share; };
    return QColor::fromRgbF(static_cast<float>(mix(a.redF(), b.redF())),
                            static_cast<float>(mix(a.greenF(), b.greenF())),
                            static_cast<float>(mix(a.blueF(), b.blueF())));
}

// True only when the text reaches kReadableContrast against every ground; an empty list is true.
bool readsOnAll(const QColor& text, std::initializer_list<QColor> grounds) {
    for (const QColor& g : grounds)
        if (contrastRatio(text, g) < kReadableContrast) return false;
    return true;
}

// The intent's hue at lightness steps towards `target` (0 or 1), the first that reads.
std::optional<QColor> stepTowards(const QColor& intent, double target,
                                  std::initializer_list<QColor> grounds) {
    // Lightness moves in 100 equal steps from the intent's own towards target, keeping hue and
    // saturation. From 0.5 towards 0 the candidates are 0.495, 0.49 and so on down to 0, so the
    // first hit is the smallest change that reads. It gives nullopt when even step 100, pure black
    // or white, fails.
    const QColor hsl = intent.toHsl();
    const double start = hsl.lightnessF();
    constexpr int kSteps = 100;
    for (int i = 1; i <= kSteps; ++i) {
        const double lightness = start + (target - start) * i / kSteps;
        const QColor c = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), static_cast<float>(lightness));
        if (readsOnAll(c, grounds)) return c;
    }
    return std::nullopt;
}

// Base carries Text, Button carries ButtonText, and every other ground, Window included, carries
// WindowText.
QPalette::ColorRole textRoleOn(QPalette::ColorRole ground) {
    switch (ground) {
        case QPalette::Base: return QPalette::Text;
        case QPalette::Button: return QPalette::ButtonText;
        default: return QPalette::WindowText;
    }
}

// The ground a widget's text is drawn on, as its palette has it.
QColor groundOf(const QWidget& widget, QPalette::ColorGroup group) {
    return widget.palette().color(group, widget.backgroundRole());
}

// Sets `role` to the ground's colour in all three groups, and the paired text role to the parent's
// text colour for that group adjusted until it reads on the new ground. Because the text is taken
// from the parent and not from this widget, repeated calls each start from the parent's colour
// rather than one already adjusted here. The ground comes from the application palette, so a dark
// palette gives the blended grounds. Only the Window role needs autoFillBackground for the ground
// to be painted.
void applyGround(QWidget& widget, QPalette::ColorRole role, Ground ground) {
    const QColor colour = groundColour(ground, QApplication::palette());
    const QPalette inherited =
        widget.parentWidget() ? widget.parentWidget()->palette() : QApplication::palette();
    QPalette p = widget.palette();
    const QPalette::ColorRole text = textRoleOn(role);
    for (QPalette::ColorGroup g : kGroups) {
        p.setColor(g, role, colour);
        p.setColor(g, text, readableOn(inherited.color(g, text), {colour}));
    }
    widget.setPalette(p);
    if (role == QPalette::Window) widget.setAutoFillBackground(true);
}

// Judges the text against whatever ground the widget's palette holds for its background role in
// each group, so it must run after any ground set on the same widget.
void applyTextColour(QWidget& widget, const QColor& intent) {
    QPalette p = widget.palette();
    const QPalette::ColorRole text = textRoleOn(widget.backgroundRole());
    for (QPalette::ColorGroup g : kGroups) {
        const QColor ground = groundOf(widget, g);
        // A disabled text keeps its hue, faded towards its ground as far as it still reads.
        const QColor shade = g == QPalette::Disabled ? blend(intent, ground, 0.35) : intent;
        p.setColor(g, text, readableOn(shade, {ground}));
    }
    widget.setPalette(p);
}

// The application palette with Window and Button both set to the look's window ground, then every
// text role made readable on it; this is what the top-level window gets.
QPalette windowPalette() {
    QPalette p = QApplication::palette();
    const QColor ground = groundColour(Ground::Window, p);
    for (QPalette::ColorGroup g : kGroups) {
        p.setColor(g, QPalette::Window, ground);
        p.setColor(g, QPalette::Button, ground);
    }
    return readablePalette(p);
}

// Derives the window's colours again when the application's palette changes, as when the
// desktop turns dark.
class LookKeeper : public QObject {
public:
    // Parented to the window, so it is deleted with it, and it filters only that window's events.
    explicit LookKeeper(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

protected:
    // Reapplies the whole look, including the grounds and text colours of all children, when the
    // watched window gets an application palette change. It returns false so the event still
    // reaches the window.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ApplicationPaletteChange && watched == parent())
            applyWindowLook(*static_cast<QWidget*>(watched));
        return false;
    }
};

}  // namespace

// Ratio of the lighter luminance plus 0.05 to the darker plus 0.05, the same whichever argument is
// lighter: white on black gives 1.05 / 0.05 = 21, a colour on itself gives 1.
double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& intent, std::initializer_list<QColor> grounds) {
    // An intent that already reads on every ground comes back unchanged.
    if (readsOnAll(intent, grounds)) return intent;
    double ground = 0;
    // The direction comes from the grounds' mean luminance: above 0.179 they count as light and
    // the text is darkened, otherwise lightened. The window grey at ≈ 0.527 therefore darkens its
    // text. An empty list never gets here, because readsOnAll already returned true, so the
    // division never sees a zero size.
    for (const QColor& g : grounds) ground += luminance(g) / static_cast<double>(grounds.size());
    const double towards = ground > kMidLuminance ? 0.0 : 1.0;
    if (const auto c = stepTowards(intent, towards, grounds)) return *c;
    // When moving one way never reads, as with two grounds far apart in luminance, the other way
    // is tried before the hue is given up.
    if (const auto c = stepTowards(intent, 1.0 - towards, grounds)) return *c;
    // The last resort is black on grounds judged light and white on dark ones.
    return towards == 0.0 ? QColor(Qt::black) : QColor(Qt::white);
}

// Dark means the window ground is darker than its text, not that it falls below a fixed threshold.
bool isDark(const QPalette& palette) {
    return luminance(palette.color(QPalette::Window)) < luminance(palette.color(QPalette::WindowText));
}

// Each text role is checked against its ground and one more role it is drawn on: Text must read on
// both Base and AlternateBase, while links and placeholders need only Base. Text colours that
// already read are kept as they are.
QPalette readablePalette(QPalette palette) {
    const struct {
        QPalette::ColorRole text;
        QPalette::ColorRole ground;
        QPalette::ColorRole alsoOn;
    } pairs[] = {{QPalette::WindowText, QPalette::Window, QPalette::Window},
                 {QPalette::ButtonText, QPalette::Button, QPalette::Button},
                 {QPalette::Text, QPalette::Base, QPalette::AlternateBase},
                 {QPalette::PlaceholderText, QPalette::Base, QPalette::Base},
                 {QPalette::HighlightedText, QPalette::Highlight, QPalette::Highlight},
                 {QPalette::ToolTipText, QPalette::ToolTipBase, QPalette::ToolTipBase},
                 {QPalette::Link, QPalette::Base, QPalette::Base},
                 {QPalette::LinkVisited, QPalette::Base, QPalette::Base}};
    // Each group is handled on its own, so a disabled text is judged only against the disabled
    // grounds.
    for (QPalette::ColorGroup g : kGroups)
        for (const auto& pair : pairs)
            palette.setColor(g, pair.text,
                             readableOn(palette.color(g, pair.text),
                                        {palette.color(g, pair.ground), palette.color(g, pair.alsoOn)}));
    return palette;
}

// Reaches every widget that takes the application palette, including dialogs that never pass
// through applyWindowLook.
void useReadablePalette() {
    QApplication::setPalette(readablePalette(QApplication::palette()));
}

// A light palette gets the look's fixed colours whatever it holds. A dark one gets grounds blended
// from its own colours: Value is Window moved 10% towards WindowText, and yellow and peach are
// Base moved 18% towards pure yellow and orange.
QColor groundColour(Ground ground, const QPalette& palette) {
    if (!isDark(palette)) {
        switch (ground) {
            case Ground::Window: return {192, 192, 192};
            case Ground::Value: return {224, 224, 224};
            case Ground::LightYellow: return {255, 255, 192};
            case Ground::Peach: return {255, 224, 192};
        }
    }
    switch (ground) {
        case Ground::Window: return palette.color(QPalette::Window);
        case Ground::Value:
            return blend(palette.color(QPalette::Window), palette.color(QPalette::WindowText), 0.1);
        case Ground::LightYellow: return blend(palette.color(QPalette::Base), QColor(255, 255, 0), 0.18);
        case Ground::Peach: return blend(palette.color(QPalette::Base), QColor(255, 128, 0), 0.18);
    }
    // Reached only for a value outside the enumerators, such as one cast from an int.
    return palette.color(QPalette::Window);
}

QFont lookFont() {
    // The resolved family is found once per process, in a function-local static that C++
    // initialises once even across threads. Later fonts then name a family the system has.
    static const QString family = QFontInfo(fontOf("MS Sans Serif")).family();
    return fontOf(family);
}

// The font, background fill and palette watcher are set up only on the first call. The watcher's
// presence marks a window already set up, so later calls, including those from the watcher, only
// rebuild colours.
void applyWindowLook(QWidget& window) {
    if (!window.findChild<LookKeeper*>(QString(), Qt::FindDirectChildrenOnly)) {
        window.setFont(lookFont());
        window.setAutoFillBackground(true);
        new LookKeeper(window);
    }
    // The window's palette must come first, because applyGround reads the parent's text colour and
    // applyTextColour reads the ground left by this and by applyGround.
    window.setPalette(windowPalette());
    // Children are listed once, recursively. All grounds are applied before any text colour, so
    // each text colour is judged on the ground it will actually have.
    const QList<QWidget*> children = window.findChildren<QWidget*>();
    for (QWidget* w : children) {
        const QVariant ground = w->property(kGroundProperty);
        if (ground.isValid())
            applyGround(*w, static_cast<QPalette::ColorRole>(w->property(kGroundRoleProperty).toInt()),
                        static_cast<Ground>(ground.toInt()));
    }
    for (QWidget* w : children) {
        const QVariant intent = w->property(kTextIntentProperty);
        if (intent.isValid()) applyTextColour(*w, intent.value<QColor>());
    }
}

void setGround(QWidget& widget, QPalette::ColorRole role, Ground ground) {
    // Ground and role are stored as int properties before they are applied, so applyWindowLook can
    // reapply them after a palette change.
    widget.setProperty(kGroundProperty, static_cast<int>(ground));
    widget.setProperty(kGroundRoleProperty, static_cast<int>(role));
    applyGround(widget, role, ground);
}

void setTextColour(QWidget& widget, const QColor& intent) {
    // The intent is stored rather than the adjusted colour, so each palette change starts again
    // from the design's colour.
    widget.setProperty(kTextIntentProperty, intent);
    applyTextColour(widget, intent);
}

QGroupBox* frame(QWidget* parent, const QString& caption, const QString& name) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    // Fills its background so the box's window ground is painted behind its contents.
    box->setAutoFillBackground(true);
    return box;
}

QLabel* label(QWidget* parent, const QString& text, LabelLook look, const QString& name) {
    // Plain and Caption are ordinary labels, while Value and Count are ValueLabels with the
    // caption-and-value accessible name. Plain gets nothing more, and Caption gets the border,
    // margin and centring. Value and Count also get the paler Value ground in their Window role,
    // with Count aligned right and Value left.
    QLabel* l = look == LabelLook::Plain || look == LabelLook::Caption ? new QLabel(text, parent)
                                                                       : new ValueLabel(text, parent);
    l->setObjectName(name);
    if (look == LabelLook::Plain) return l;
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
    l->setMargin(2);
    if (look == LabelLook::Caption) {
        l->setAlignment(Qt::AlignCenter);
        return l;
    }
    setGround(*l, QPalette::Window, Ground::Value);
    l->setAlignment(look == LabelLook::Count ? Qt::AlignRight | Qt::AlignVCenter
                                             : Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

}  // namespace ui
