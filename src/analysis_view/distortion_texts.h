#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "analysis/distortion.h"

namespace scope {

// How the analysis window writes the distortion of a sine, one text per row of its distortion
// table, in the order of distortionNames(): THD and THD+N in % and dB ("1,005 % · -39,96 дБ"),
// SNR and SINAD in dB ("98,07 дБ"); "—" for a run without a sine to measure.
QStringList distortionNames();
QStringList distortionTexts(const std::optional<DistortionReadings>& readings);

} // namespace scope
