#include "Painters.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// The gold family of the title bar and its accents.
const QColor kGold(0xF1, 0xC1, 0x1A);
const QColor kGoldLight(0xF9, 0xDA, 0x68);
const QColor kGoldDark(0xC9, 0x96, 0x00);
const QColor kGoldDeep(0x9A, 0x6E, 0x00);
const QColor kInk(0x4A, 0x37, 0x00);
const QColor kRed(0xE2, 0x4B, 0x3B);
const QColor kRedDark(0xB8, 0x35, 0x27);

enum class State
{
    Normal,
    Hover,
    Pressed,
    Disabled
};

QImage blank(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

void antialias(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

QFont cjkFont(int pixelSize, bool bold)
{
    QFont font("WenQuanYi Micro Hei");
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Text centred in a rectangle, as a path so it can carry an outline shadow.
void drawCentredText(QPainter& p, const QRectF& box, const QString& text, const QFont& font,
                     const QColor& colour, const QColor& shadow)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    const QPointF shift = box.center() - bounds.center();
    path.translate(shift);
    if (shadow.isValid()) {
        p.save();
        p.translate(0, 1);
        p.fillPath(path, shadow);
        p.restore();
    }
    p.fillPath(path, colour);
}

QPainterPath roundedRect(const QRectF& r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// A glossy gold plate: the family of the call-to-action and text buttons.
void goldPlate(QPainter& p, const QRectF& r, qreal radius, State state)
{
    QColor top = QColor(0xF9, 0xD5, 0x4A);
    QColor bottom = QColor(0xE3, 0xA9, 0x08);
    QColor border = kGoldDark;
    if (state == State::Hover) {
        top = QColor(0xFC, 0xE3, 0x7C);
        bottom = QColor(0xEE, 0xBB, 0x22);
    } else if (state == State::Pressed) {
        top = QColor(0xD6, 0x9C, 0x05);
        bottom = QColor(0xEC, 0xBC, 0x2C);
        border = kGoldDeep;
    } else if (state == State::Disabled) {
        top = QColor(0xE6, 0xE2, 0xD6);
        bottom = QColor(0xCF, 0xCA, 0xBC);
        border = QColor(0xB5, 0xB0, 0xA2);
    }
    const QRectF inner = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(inner.topLeft(), inner.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawPath(roundedRect(inner, radius));
    // A soft highlight along the upper half; a pressed plate is lit from below.
    if (state != State::Disabled) {
        QRectF shine = inner.adjusted(1, 1, -1, -inner.height() / 2);
        if (state == State::Pressed)
            shine = inner.adjusted(1, inner.height() / 2, -1, -1);
        QLinearGradient g(shine.topLeft(), shine.bottomLeft());
        g.setColorAt(0, QColor(255, 255, 255, state == State::Pressed ? 0 : 90));
        g.setColorAt(1, QColor(255, 255, 255, state == State::Pressed ? 60 : 10));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPath(roundedRect(shine, qMax<qreal>(0, radius - 1)));
    }
}

// The shield of the brand mark with a "Z" cut into it.
void drawShield(QPainter& p, const QRectF& r)
{
    const qreal w = r.width();
    const qreal h = r.height();
    QPainterPath shield;
    shield.moveTo(r.left() + w * 0.5, r.top());
    shield.cubicTo(r.left() + w * 0.72, r.top() + h * 0.10, r.left() + w * 0.88, r.top() + h * 0.12,
                   r.right(), r.top() + h * 0.12);
    shield.cubicTo(r.right(), r.top() + h * 0.55, r.left() + w * 0.82, r.top() + h * 0.82, r.left() + w * 0.5,
                   r.bottom());
    shield.cubicTo(r.left() + w * 0.18, r.top() + h * 0.82, r.left(), r.top() + h * 0.55, r.left(),
                   r.top() + h * 0.12);
    shield.cubicTo(r.left() + w * 0.12, r.top() + h * 0.12, r.left() + w * 0.28, r.top() + h * 0.10,
                   r.left() + w * 0.5, r.top());
    shield.closeSubpath();

    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0, QColor(0xFA, 0xD8, 0x4E));
    fill.setColorAt(1, QColor(0xD9, 0x9A, 0x00));
    p.setPen(QPen(kGoldDeep, qMax<qreal>(1.0, w / 24.0)));
    p.setBrush(fill);
    p.drawPath(shield);

    const qreal s = qMax<qreal>(1.2, w * 0.12);
    QPen z(Qt::white, s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(z);
    p.setBrush(Qt::NoBrush);
    QPainterPath letter;
    letter.moveTo(r.left() + w * 0.30, r.top() + h * 0.30);
    letter.lineTo(r.left() + w * 0.70, r.top() + h * 0.30);
    letter.lineTo(r.left() + w * 0.30, r.top() + h * 0.66);
    letter.lineTo(r.left() + w * 0.70, r.top() + h * 0.66);
    p.drawPath(letter);
}

// Title-bar buttons: gold-on-gold with a white glyph; hover lightens (close
// turns red), pressed darkens, disabled fades the glyph.
constexpr qreal kTitleGlyphY = 14.5;

QImage titleButton(const QString& kind, State state)
{
    QImage img = blank(27, 29);
    QPainter p(&img);
    antialias(p);
    const bool close = kind == "close";
    if (state == State::Hover)
        p.fillRect(img.rect(), close ? kRed : QColor(255, 255, 255, 70));
    else if (state == State::Pressed)
        p.fillRect(img.rect(), close ? kRedDark : QColor(0x8A, 0x60, 0x00, 90));

    QColor ink = Qt::white;
    if (state == State::Disabled)
        ink = QColor(255, 255, 255, 105);
    QPen pen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const qreal cx = 13.5;
    const qreal cy = kTitleGlyphY;
    if (close) {
        p.drawLine(QPointF(cx - 4.5, cy - 4.5), QPointF(cx + 4.5, cy + 4.5));
        p.drawLine(QPointF(cx + 4.5, cy - 4.5), QPointF(cx - 4.5, cy + 4.5));
    } else if (kind == "min") {
        p.drawLine(QPointF(cx - 5, cy + 3), QPointF(cx + 5, cy + 3));
    } else {
        for (int i = -1; i <= 1; ++i)
            p.drawLine(QPointF(cx - 5, cy + i * 3.5), QPointF(cx + 5, cy + i * 3.5));
    }
    return img;
}

QImage scanNow()
{
    QImage img = blank(248, 56);
    QPainter p(&img);
    antialias(p);
    // A soft drop under the plate lifts it off the page.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9A, 0x6E, 0x00, 40));
    p.drawPath(roundedRect(QRectF(2, 3, 244, 52), 8));
    goldPlate(p, QRectF(1, 1, 246, 51), 8, State::Normal);

    // Magnifier in a white disc on the left.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawEllipse(QPointF(38, 26.5), 17, 17);
    QPen lens(kGoldDark, 3.2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(lens);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(35.5, 24), 7, 7);
    p.drawLine(QPointF(40.8, 29.3), QPointF(46, 34.5));

    drawCentredText(p, QRectF(60, 1, 176, 51), QString::fromUtf8("立即扫描"), cjkFont(24, true), Qt::white,
                    QColor(0x9A, 0x6E, 0x00, 150));
    return img;
}

QImage scanRound(State state)
{
    QImage img = blank(82, 82);
    QPainter p(&img);
    antialias(p);
    QRadialGradient g(QPointF(41, 34), 44);
    QColor a(0xFA, 0xD8, 0x4E), b(0xDD, 0xA0, 0x00);
    if (state == State::Hover) {
        a = QColor(0xFD, 0xE6, 0x86);
        b = QColor(0xEB, 0xB4, 0x18);
    } else if (state == State::Pressed) {
        a = QColor(0xE0, 0xA6, 0x05);
        b = QColor(0xB8, 0x84, 0x00);
    }
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.setPen(QPen(kGoldDeep, 1.5));
    p.setBrush(g);
    p.drawEllipse(QPointF(41, 41), 38, 38);
    // Radar sweep.
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(41, 41), 24, 24);
    p.drawEllipse(QPointF(41, 41), 12, 12);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(41, 41), QPointF(58, 24));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(41, 41), 3.5, 3.5);
    p.drawEllipse(QPointF(30, 50), 2.5, 2.5);
    return img;
}

QImage wideScan(const QString& text)
{
    QImage img = blank(208, 57);
    QPainter p(&img);
    antialias(p);
    goldPlate(p, QRectF(1, 1, 206, 54), 7, State::Normal);
    drawCentredText(p, QRectF(1, 1, 206, 54), text, cjkFont(20, true), Qt::white,
                    QColor(0x9A, 0x6E, 0x00, 150));
    return img;
}

QImage logo(State state)
{
    QImage img = blank(106, 82);
    QPainter p(&img);
    antialias(p);
    if (state != State::Normal) {
        p.setPen(Qt::NoPen);
        p.setBrush(state == State::Hover ? QColor(0xF1, 0xC1, 0x1A, 45) : QColor(0x9A, 0x6E, 0x00, 45));
        p.drawPath(roundedRect(QRectF(1, 1, 104, 80), 8));
    }
    drawShield(p, QRectF(33, 6, 40, 46));
    drawCentredText(p, QRectF(0, 54, 106, 22), "ZORVEL", cjkFont(15, true),
                    state == State::Pressed ? kGoldDeep : kInk, QColor());
    return img;
}

QImage textButton(State state)
{
    QImage img = blank(78, 27);
    QPainter p(&img);
    antialias(p);
    goldPlate(p, QRectF(0, 0, 78, 27), 3, state);
    return img;
}

// The picture strip of the dialog buttons: normal, hover, pressed.
QImage buttonStrip()
{
    QImage img = blank(300, 26);
    QPainter p(&img);
    antialias(p);
    struct Look
    {
        QColor top, bottom, border;
    };
    const Look looks[3] = {
        {QColor(0xFF, 0xFF, 0xFF), QColor(0xE9, 0xE9, 0xE9), QColor(0xB4, 0xB4, 0xB4)},
        {QColor(0xFF, 0xF4, 0xCC), QColor(0xF7, 0xD9, 0x6C), QColor(0xD9, 0xA8, 0x10)},
        {QColor(0xE6, 0xB2, 0x1C), QColor(0xF5, 0xD3, 0x5E), QColor(0xA8, 0x7C, 0x00)},
    };
    for (int i = 0; i < 3; ++i) {
        const QRectF r(i * 100 + 0.5, 0.5, 99, 25);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, looks[i].top);
        g.setColorAt(1, looks[i].bottom);
        p.setPen(QPen(looks[i].border, 1));
        p.setBrush(g);
        p.drawPath(roundedRect(r, 3));
        if (i == 2) {
            // Pressed: an inner shadow along the top edge.
            p.setPen(QPen(QColor(0x7A, 0x58, 0x00, 90), 1));
            p.drawLine(QPointF(r.left() + 3, 2), QPointF(r.right() - 3, 2));
        } else {
            p.setPen(QPen(QColor(255, 255, 255, 200), 1));
            p.drawLine(QPointF(r.left() + 3, 1.5), QPointF(r.right() - 3, 1.5));
        }
    }
    return img;
}

QImage viewButton()
{
    QImage img = blank(61, 26);
    QPainter p(&img);
    antialias(p);
    const QRectF r(0.5, 0.5, 60, 25);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    g.setColorAt(1, QColor(0xE9, 0xE9, 0xE9));
    p.setPen(QPen(QColor(0xB4, 0xB4, 0xB4), 1));
    p.setBrush(g);
    p.drawPath(roundedRect(r, 3));
    // An open folder.
    QPainterPath back;
    back.moveTo(14, 7.5);
    back.lineTo(20, 7.5);
    back.lineTo(22, 9.5);
    back.lineTo(30, 9.5);
    back.lineTo(30, 19);
    back.lineTo(14, 19);
    back.closeSubpath();
    p.setPen(QPen(kGoldDark, 1));
    p.setBrush(QColor(0xE8, 0xB2, 0x12));
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(16, 12);
    front.lineTo(33, 12);
    front.lineTo(30, 19);
    front.lineTo(14, 19);
    front.closeSubpath();
    p.setBrush(kGoldLight);
    p.drawPath(front);
    // Three dots: "browse".
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x55, 0x55, 0x55));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(39.5 + i * 4.5, 17), 1.3, 1.3);
    return img;
}

QImage lineEdit()
{
    QImage img = blank(248, 32);
    QPainter p(&img);
    antialias(p);
    const QRectF r(0.5, 0.5, 247, 31);
    p.setPen(QPen(QColor(0xC6, 0xC6, 0xC6), 1));
    p.setBrush(Qt::white);
    p.drawPath(roundedRect(r, 2));
    p.setPen(QPen(QColor(0xEE, 0xEE, 0xEE), 1));
    p.drawLine(QPointF(2, 1.5), QPointF(246, 1.5));
    return img;
}

QImage addItem()
{
    QImage img = blank(24, 24);
    QPainter p(&img);
    antialias(p);
    QLinearGradient g(QPointF(0, 1), QPointF(0, 23));
    g.setColorAt(0, QColor(0xF9, 0xD5, 0x4A));
    g.setColorAt(1, QColor(0xE0, 0xA6, 0x05));
    p.setPen(QPen(kGoldDark, 1));
    p.setBrush(g);
    p.drawEllipse(QPointF(12, 12), 11, 11);
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 6.5), QPointF(12, 17.5));
    p.drawLine(QPointF(6.5, 12), QPointF(17.5, 12));
    return img;
}

QImage removeItem()
{
    QImage img = blank(14, 14);
    QPainter p(&img);
    antialias(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xB9, 0xB9, 0xB9));
    p.drawEllipse(QPointF(7, 7), 6.5, 6.5);
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4.5, 4.5), QPointF(9.5, 9.5));
    p.drawLine(QPointF(9.5, 4.5), QPointF(4.5, 9.5));
    return img;
}

QImage brandIcon(int w, int h)
{
    QImage img = blank(w, h);
    QPainter p(&img);
    antialias(p);
    const qreal sh = h - 2;
    const qreal sw = sh * 0.87;
    drawShield(p, QRectF((w - sw) / 2, 1, sw, sh));
    return img;
}

} // namespace

QImage drawBrandMark(int size)
{
    QImage img = blank(size, size);
    QPainter p(&img);
    antialias(p);
    const qreal margin = size / 16.0;
    const qreal sh = size - 2 * margin;
    const qreal sw = sh * 0.87;
    drawShield(p, QRectF((size - sw) / 2, margin, sw, sh));
    return img;
}

QList<NamedImage> drawAllImages()
{
    QList<NamedImage> all;
    all.append({"icon", brandIcon(39, 30)});
    all.append({"micon", brandIcon(20, 15)});
    all.append({"scan", scanNow()});
    all.append({"scan_normal", scanRound(State::Normal)});
    all.append({"scan_hover", scanRound(State::Hover)});
    all.append({"scan_pressed", scanRound(State::Pressed)});
    all.append({"scan_all", wideScan(QString::fromUtf8("全盘扫描"))});
    all.append({"scan_custom", wideScan(QString::fromUtf8("自定义扫描"))});
    all.append({"logo_normal", logo(State::Normal)});
    all.append({"logo_hover", logo(State::Hover)});
    all.append({"logo_pressed", logo(State::Pressed)});
    const struct
    {
        const char* suffix;
        State state;
    } states[] = {{"_normal", State::Normal},
                  {"_hover", State::Hover},
                  {"_pressed", State::Pressed},
                  {"_disabled", State::Disabled}};
    for (const char* kind : {"close", "min", "system"})
        for (const auto& s : states)
            all.append({QString(kind) + s.suffix, titleButton(kind, s.state)});
    all.append({"btn_normal", textButton(State::Normal)});
    all.append({"btn_hover", textButton(State::Hover)});
    all.append({"button", buttonStrip()});
    all.append({"view", viewButton()});
    all.append({"lineedit", lineEdit()});
    all.append({"addItem", addItem()});
    all.append({"removeItem", removeItem()});
    return all;
}
