/*
 * Records painting as data so tests can check what a page drew. A painter opened on the recorder
 * gets its one Engine from paintEngine(), and that engine appends every text item, rectangle and
 * line to the public vectors instead of drawing pixels. Each item is mapped through the painter's
 * combined transform first, and the device reports 72 dots per inch, so the stored coordinates are
 * sheet points. line() and find() then query the recorded texts.
 */
#pragma once

#include <QBrush>
#include <QColor>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

// A sheet that keeps what is painted on it instead of pixels: each text with where it stands,
// each filled rectangle and each line, in the sheet's points (72 to the inch).
class PaintRecorder : public QPaintDevice {
public:
    // One drawn text item: baseline is the mapped device point, and width is the item's width
    // times the horizontal scale m11, so a 40-point item drawn at 2x scale records 80.
    struct Text {
        QString text;
        QPointF baseline;  // left end
        qreal width;
        bool bold;
        qreal right() const { return baseline.x() + width; }
    };
    // rect is the bounding box of the mapped rectangle, and color is the painter's brush colour at
    // the time of the draw call.
    struct Fill {
        QRectF rect;
        QColor color;
    };

    // The engine keeps a reference back to this recorder, so every draw call lands in this
    // object's vectors.
    explicit PaintRecorder(QSizeF sheet) : sheet_(sheet), engine_(*this) {}

    // Always the same engine; it is mutable so this const override can hand out a non-const
    // pointer.
    QPaintEngine* paintEngine() const override { return &engine_; }

    // The texts on the baseline nearest y, left to right.
    std::vector<Text> line(qreal y) const {
        std::vector<Text> found;
        // Matches baselines less than half a point from y: for line(100), texts at 100.3 and 99.6
        // match and one at 100.5 does not. std::sort is not stable, so texts starting at the same
        // x have no set order.
        for (const Text& t : texts)
            if (std::abs(t.baseline.y() - y) < 0.5) found.push_back(t);
        std::sort(found.begin(), found.end(),
                  [](const Text& a, const Text& b) { return a.baseline.x() < b.baseline.x(); });
        return found;
    }
    // Returns the first recorded text equal to the whole string, in painting order, or nullptr.
    // The pointer points into texts and goes stale once texts grows.
    const Text* find(const QString& text) const {
        for (const Text& t : texts)
            if (t.text == text) return &t;
        return nullptr;
    }

    // Filled in draw order and never cleared by the recorder itself.
    std::vector<Text> texts;
    std::vector<Fill> fills;
    std::vector<QLineF> lines;

protected:
    // Sizes are the sheet size truncated to int. Millimetres convert points at 25.4 per 72, so a
    // 792-point width gives 279. All four resolutions are 72, so one device unit is one point.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth: return static_cast<int>(sheet_.width());
            case PdmHeight: return static_cast<int>(sheet_.height());
            case PdmWidthMM: return static_cast<int>(sheet_.width() * 25.4 / 72);
            case PdmHeightMM: return static_cast<int>(sheet_.height() * 25.4 / 72);
            case PdmNumColors: return INT_MAX;
            case PdmDepth: return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY: return 72;
            case PdmDevicePixelRatio: return 1;
            // With a ratio of 1, this is the scale factor itself.
            case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        // Any metric not listed reports 0.
        return 0;
    }

private:
    // Declaring AllFeatures keeps QPainter from emulating features the engine does not claim, so
    // draw calls arrive here as made.
    class Engine : public QPaintEngine {
    public:
        explicit Engine(PaintRecorder& sheet) : QPaintEngine(AllFeatures), sheet_(sheet) {}
        // Nothing to set up or tear down. State changes are read from painter() at draw time
        // instead, and pixmaps are dropped.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        Type type() const override { return User; }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            // The combined transform includes the world and window-to-viewport transforms, so the
            // stored position is in device points however the page scaled its painter.
            const QTransform t = painter()->combinedTransform();
            sheet_.texts.push_back({item.text(), t.map(at), item.width() * t.m11(), item.font().bold()});
        }
        using QPaintEngine::drawRects;
        void drawRects(const QRectF* rects, int count) override {
            const QTransform t = painter()->combinedTransform();
            for (int i = 0; i < count; ++i)
                sheet_.fills.push_back({t.mapRect(rects[i]), painter()->brush().color()});
        }
        using QPaintEngine::drawLines;
        void drawLines(const QLineF* drawn, int count) override {
            const QTransform t = painter()->combinedTransform();
            for (int i = 0; i < count; ++i) sheet_.lines.push_back(t.map(drawn[i]));
        }

    private:
        PaintRecorder& sheet_;
    };

    QSizeF sheet_;
    mutable Engine engine_;
};
