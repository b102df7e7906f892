#pragma once

#include <QWidget>

class QPainter;

#include "response/frequency_response.h"

namespace scope {

// The response on a logarithmic frequency axis: the magnitude in dB (its scale on the left) and
// the phase in degrees (-180 to 180, on the right), each point joined to the next; points the
// measurement does not trust are drawn faint, so that what can be read stands out.
class ResponsePlot : public QWidget {
    Q_OBJECT
public:
    explicit ResponsePlot(QWidget* parent = nullptr);

    void setResponse(const FrequencyResponse& response, double fromHz, double toHz);
    void clear();
    const FrequencyResponse& response() const { return m_response; }

    QSize sizeHint() const override { return {640, 360}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Scales;
    void paintScales(QPainter& painter, const Scales& scales) const;
    void paintCurves(QPainter& painter, const Scales& scales) const;

    FrequencyResponse m_response;
    double m_fromHz = 20;
    double m_toHz = 20000;
};

} // namespace scope
