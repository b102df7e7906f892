/*
 * Translates between the one-line text form of the two-channel generator settings and
 * GeneratorSettings, in both directions. Reading narrows the lowered line step by step: commas
 * part the channels, the first equals sign parts a channel's name from its signal, and colons part
 * the signal's fields, read in the order waveform, frequencies, level, options. The first thing
 * refused ends the reading, and its kind and text travel up through m_error. Writing emits the
 * fields in that same order and shares the table of waveform names, so a change to one side has to
 * be matched on the other.
 */
#include "generator/generator_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace scope {

namespace {

struct WaveformName {
    std::string_view name;
    Waveform waveform;
};

// The names are in lower case because parse() lowers the line before they are looked up.
// channelLine() searches the same table by waveform and uses the entry directly, so each Waveform
// a channel can hold needs a line here.
constexpr std::array<WaveformName, 9> WaveformNames{{
    {"off", Waveform::Off},
    {"sine", Waveform::Sine},
    {"square", Waveform::Square},
    {"triangle", Waveform::Triangle},
    {"sawtooth", Waveform::Sawtooth},
    {"white", Waveform::WhiteNoise},
    {"pink", Waveform::PinkNoise},
    {"dc", Waveform::Dc},
    {"sweep", Waveform::Sweep},
}};

// The parts are views into text, which has to outlive them. Empty parts are kept: "sine::-6" gives
// "sine", "" and "-6", and an empty text gives one empty part, so the result has at least one
// element.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A plain decimal: an optional sign, digits, an optional point and digits. No exponent, no
// infinity, no spaces.
std::optional<double> decimal(std::string_view text) {
    std::size_t index = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; index < text.size(); ++index) {
        if (std::isdigit(static_cast<unsigned char>(text[index])) != 0)
            digits = true;
        else if (text[index] == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    // Refuses an empty text, a lone sign and a lone point; past this test text[0] exists.
    if (!digits)
        return std::nullopt;
    // std::from_chars takes a minus sign but no plus.
    if (text[0] == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The places after the point of a plain decimal.
int decimalPlaces(std::string_view text) {
    // Places are counted as typed, so "1.50" has two and its closing zero counts against a limit.
    const std::size_t point = text.find('.');
    return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// True for an empty part as well, so callers test for emptiness themselves where it matters.
bool allDigits(std::string_view part) {
    return std::all_of(part.begin(), part.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// Hertz with at most three places, as whole millihertz, read exactly.
std::optional<std::int64_t> milliHertz(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // ".5" passes, while "5." and "." are refused. At most nine whole digits keep the result below
    // 10^12, far inside 64 bits.
    if ((whole.empty() && fraction.empty()) || !allDigits(whole) || !allDigits(fraction) ||
        fraction.size() > 3 || whole.size() > 9 || (point != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    std::int64_t value = 0;
    for (const char digit : whole)
        value = value * 10 + (digit - '0');
    std::int64_t thousandths = 0;
    // Missing places count as zeros: the fraction "5" runs 5, 50, 500, so "440.5" gives 440 * 1000
    // + 500 = 440500.
    for (std::size_t place = 0; place < 3; ++place)
        thousandths = thousandths * 10 + (place < fraction.size() ? fraction[place] - '0' : 0);
    return value * 1000 + thousandths;
}

// Holds the state of one reading. The bool helpers return false with m_error filled in, and
// parse() turns that into the result. The settings they fill are local to parse(), so a refused
// line gives back none of them.
class Parser {
public:
    LineResult parse(std::string_view line) {
        m_lowered.assign(line.begin(), line.end());
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF, which bytes outside ASCII can have where char is signed.
        std::transform(m_lowered.begin(), m_lowered.end(), m_lowered.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        if (m_lowered.empty())
            return fail(LineErrorKind::Empty, line);
        GeneratorSettings settings;
        std::array<bool, 2> named{false, false};
        const std::vector<std::string_view> channels = split(m_lowered, ',');
        // Catches a stray comma, as in "left=off,", whose last part is empty.
        if (std::any_of(channels.begin(), channels.end(), [](std::string_view part) { return part.empty(); }))
            return fail(LineErrorKind::EmptyPart, line);
        // Only two channel names exist, so a third part is refused before any name is looked at.
        if (channels.size() > 2)
            return fail(LineErrorKind::RepeatedChannel, line);
        for (const std::string_view channel : channels) {
            // Only the first equals sign counts; later ones belong to options, as in
            // "left=square:100:duty=25".
            const std::size_t equals = channel.find('=');
            const std::string_view name = channel.substr(0, equals);
            if (equals == std::string_view::npos || (name != "left" && name != "right"))
                return fail(LineErrorKind::BadChannel, channel);
            const bool right = name == "right";
            if (named[right ? 1 : 0])
                return fail(LineErrorKind::RepeatedChannel, channel);
            named[right ? 1 : 0] = true;
            if (!parseSignal(channel.substr(equals + 1), right, settings))
                return {std::nullopt, m_error};
        }
        // A channel the line does not name keeps the defaults of GeneratorSettings.
        return {settings, {}};
    }

private:
    LineResult fail(LineErrorKind kind, std::string_view part) {
        m_error = {kind, std::string(part)};
        return {std::nullopt, m_error};
    }
    // The result is false in every case, so that a helper can refuse with a single return
    // statement.
    bool error(LineErrorKind kind, std::string_view part, ValueLimits limits = {}) {
        m_error = {kind, std::string(part), limits};
        return false;
    }

    // `value` (written as `number`, reported as `part`) within `limits` and to its places.
    bool check(double value, std::string_view number, std::string_view part, const ValueLimits& limits) {
        // The range comes first, so a number that breaks both rules is told as out of range.
        if (value < limits.lowest || value > limits.highest)
            return error(LineErrorKind::OutOfRange, part, limits);
        if (decimalPlaces(number) > limits.decimals)
            return error(LineErrorKind::TooPrecise, part, limits);
        return true;
    }

    // Works in whole millihertz, never through a double, and takes no sign: "-5" is a bad number
    // here, not one out of range. milliHz is left alone on failure.
    bool parseFrequency(std::string_view text, std::int64_t& milliHz) {
        const std::size_t point = text.find('.');
        const std::string_view whole = text.substr(0, point);
        const std::string_view fraction =
            point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
        // Digits that only a too large or too fine frequency has are told as such.
        if (!whole.empty() && allDigits(whole) && allDigits(fraction) &&
            (point == std::string_view::npos || !fraction.empty())) {
            // milliHertz() refuses this case and the next like any malformed text, so they are
            // sorted out first to be reported with the limits.
            if (whole.size() > 9)
                return error(LineErrorKind::OutOfRange, text, FrequencyLimits);
            if (fraction.size() > 3)
                return error(LineErrorKind::TooPrecise, text, FrequencyLimits);
        }
        const std::optional<std::int64_t> value = milliHertz(text);
        if (!value)
            return error(LineErrorKind::BadNumber, text);
        // FrequencyLimits is in hertz, hence the factor of 1000.
        if (*value < LowestFrequencyMilliHz ||
            *value > static_cast<std::int64_t>(FrequencyLimits.highest) * 1000)
            return error(LineErrorKind::OutOfRange, text, FrequencyLimits);
        milliHz = *value;
        return true;
    }

    bool parseLevel(std::string_view text, ChannelSettings& channel) {
        // "50%" is a percentage, while "-6db" and a bare "-6" are both dBFS. The unit also picks
        // the limits, and an error shows the text with its unit.
        const bool percent = endsWith(text, "%");
        const std::string_view number = percent                ? text.substr(0, text.size() - 1)
                                        : endsWith(text, "db") ? text.substr(0, text.size() - 2)
                                                               : text;
        const std::optional<double> value = decimal(number);
        if (!value)
            return error(LineErrorKind::BadNumber, text);
        if (!check(*value, number, text, percent ? LevelPercentLimits : LevelDbfsLimits))
            return false;
        channel.level = *value;
        channel.levelUnit = percent ? LevelUnit::Percent : LevelUnit::Dbfs;
        return true;
    }

    // For a key with a value the refusals come in a fixed order: unknown key, unreadable number,
    // wrong waveform or channel, then the limits.
    bool parseOption(std::string_view option, bool right, ChannelSettings& channel,
                     GeneratorSettings& settings) {
        const std::size_t equals = option.find('=');
        const std::string_view key = option.substr(0, equals);
        if (equals == std::string_view::npos) {
            if (key != "once" && key != "repeat")
                return error(LineErrorKind::UnknownOption, option);
            if (channel.waveform != Waveform::Sweep)
                return error(LineErrorKind::NotApplicable, option);
            channel.sweepRepeats = key == "repeat";
            return true;
        }
        std::string_view text = option.substr(equals + 1);
        // The percent sign is optional for these two; "phase=90%" keeps its sign and so fails as a
        // number.
        if (key == "offset" || key == "duty")
            text = endsWith(text, "%") ? text.substr(0, text.size() - 1) : text;
        const std::optional<double> value = decimal(text);
        if (key != "offset" && key != "duty" && key != "phase")
            return error(LineErrorKind::UnknownOption, option);
        if (!value)
            return error(LineErrorKind::BadNumber, option);
        if (key == "offset") {
            if (!check(*value, text, option, OffsetLimits))
                return false;
            channel.offsetPercent = *value;
        } else if (key == "duty") {
            if (channel.waveform != Waveform::Square)
                return error(LineErrorKind::NotApplicable, option);
            if (!check(*value, text, option, DutyLimits))
                return false;
            channel.dutyPercent = *value;
        } else {
            if (!right)
                return error(LineErrorKind::NotApplicable, option);
            if (!check(*value, text, option, PhaseLimits))
                return false;
            // The phase is stored for the pair and not in channel, which is why parseAsLeft() can
            // pass a channel it then drops.
            settings.rightPhaseDegrees = *value;
        }
        return true;
    }

    bool parseSeconds(std::string_view text, ChannelSettings& channel) {
        const std::optional<double> seconds = decimal(text);
        if (!seconds)
            return error(LineErrorKind::BadNumber, text);
        if (!check(*seconds, text, text, SweepSecondsLimits))
            return false;
        channel.sweepSeconds = *seconds;
        return true;
    }

    bool parseOptions(const std::vector<std::string_view>& fields, std::size_t next, bool right,
                      ChannelSettings& channel, GeneratorSettings& settings) {
        for (; next < fields.size(); ++next) {
            // A channel that is off takes no options of its own; the right's phase belongs to the
            // pair and is kept for when the right plays again.
            if (channel.waveform == Waveform::Off && !(right && fields[next].substr(0, 6) == "phase="))
                return error(LineErrorKind::NotApplicable, fields[next]);
            if (!parseOption(fields[next], right, channel, settings))
                return false;
        }
        return true;
    }

    // "left" on the right channel: it plays as the left, and only its phase may be given.
    bool parseAsLeft(std::string_view signal, const std::vector<std::string_view>& fields, bool right,
                     GeneratorSettings& settings) {
        ChannelSettings channel;
        std::size_t next = 1;
        if (!right)
            return error(LineErrorKind::NotApplicable, signal);
        settings.rightAsLeft = true;
        // The right's own settings stay as they are; only its phase may be given.
        for (; next < fields.size(); ++next) {
            // A field with an equals sign, or the words once and repeat, does not apply here;
            // another bare word is an unknown option.
            if (fields[next].substr(0, 6) != "phase=")
                return error(fields[next].find('=') == std::string_view::npos && fields[next] != "once" &&
                                     fields[next] != "repeat"
                                 ? LineErrorKind::UnknownOption
                                 : LineErrorKind::NotApplicable,
                             fields[next]);
            if (!parseOption(fields[next], right, channel, settings))
                return false;
        }
        return true;
    }

    // Builds the channel aside and copies it into settings only once the whole signal has been
    // accepted. Each positional value read moves next on, and the fields that remain go to
    // parseOptions().
    bool parseSignal(std::string_view signal, bool right, GeneratorSettings& settings) {
        const std::vector<std::string_view> fields = split(signal, ':');
        const std::string_view name = fields[0];
        ChannelSettings channel;
        std::size_t next = 1;
        if (name == "left")
            return parseAsLeft(signal, fields, right, settings);
        const auto found = std::find_if(WaveformNames.begin(), WaveformNames.end(),
                                        [&](const WaveformName& entry) { return entry.name == name; });
        // An empty name, as in "left=:440", would give an error with no text, so the signal is
        // shown instead.
        if (found == WaveformNames.end())
            return error(LineErrorKind::UnknownWaveform, name.empty() ? signal : name);
        channel.waveform = found->waveform;
        // Tells a value from an option, so that an omitted level is noticed: in
        // "sine:440:offset=5" the field after the frequency is no level. It is also false past the
        // last field.
        const auto positional = [&](std::size_t index) {
            return index < fields.size() && fields[index].find('=') == std::string_view::npos &&
                   fields[index] != "once" && fields[index] != "repeat";
        };
        switch (channel.waveform) {
        case Waveform::Off:
            break;
        case Waveform::Sine:
        case Waveform::Square:
        case Waveform::Triangle:
        case Waveform::Sawtooth:
            if (!positional(next))
                return error(LineErrorKind::MissingValue, signal);
            if (!parseFrequency(fields[next++], channel.frequencyMilliHz))
                return false;
            break;
        case Waveform::Sweep:
            // All three are tested before one is read, so a sweep with only two is told as a
            // missing value.
            if (!positional(next) || !positional(next + 1) || !positional(next + 2))
                return error(LineErrorKind::MissingValue, signal);
            if (!parseFrequency(fields[next++], channel.sweepFromMilliHz) ||
                !parseFrequency(fields[next++], channel.sweepToMilliHz))
                return false;
            if (!parseSeconds(fields[next++], channel))
                return false;
            break;
        // A constant has no frequency, and its level is required. The level is read below with
        // that of the other waveforms, so next is not moved here.
        case Waveform::Dc:
            if (!positional(next))
                return error(LineErrorKind::MissingValue, signal);
            break;
        default:
            break;
        }
        // Apart from dc, a waveform may omit its level, and channel then keeps the default. An off
        // channel skips this, so the 5 in "off:5" falls to the next test as an unknown option.
        if (channel.waveform != Waveform::Off && positional(next) && !parseLevel(fields[next++], channel))
            return false;
        // A bare value left after the level has no meaning, like the 3 in "sine:440:-6:3".
        if (positional(next))
            return error(LineErrorKind::UnknownOption, fields[next]);
        if (!parseOptions(fields, next, right, channel, settings))
            return false;
        (right ? settings.right : settings.left) = channel;
        // Set explicitly, so that a waveform given for the right channel counts whatever
        // GeneratorSettings starts with.
        if (right)
            settings.rightAsLeft = false;
        return true;
    }

    // The views passed between the helpers point into this string, so it must not change while a
    // line is being read.
    std::string m_lowered;
    LineError m_error;
};

// Without a format std::to_chars gives the shortest text that reads back as the same double, with
// a point whatever the locale.
std::string number(double value) {
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

// The inverse of milliHertz(), in integers throughout: 440500 becomes "440.500" and then "440.5".
std::string frequency(std::int64_t milliHz) {
    std::array<char, 32> buffer{};
    const int length =
        std::snprintf(buffer.data(), buffer.size(), "%lld.%03d", static_cast<long long>(milliHz / 1000),
                      static_cast<int>(milliHz % 1000));
    std::string text(buffer.data(), static_cast<std::size_t>(std::max(length, 0)));
    // Three places are written each time, so the point stops this loop before it reaches zeros of
    // the whole part: 1000000 goes from "1000.000" to "1000." and then "1000".
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::string channelLine(const ChannelSettings& channel) {
    const auto found =
        std::find_if(WaveformNames.begin(), WaveformNames.end(),
                     [&](const WaveformName& entry) { return entry.waveform == channel.waveform; });
    std::string text(found->name);
    // parseOptions() refuses a channel's own options when it is off, so none are written.
    if (channel.waveform == Waveform::Off)
        return text;
    const auto field = [&text](const std::string& value) {
        text.push_back(':');
        text.append(value);
    };
    if (channel.waveform == Waveform::Sine || channel.waveform == Waveform::Square ||
        channel.waveform == Waveform::Triangle || channel.waveform == Waveform::Sawtooth)
        field(frequency(channel.frequencyMilliHz));
    if (channel.waveform == Waveform::Sweep) {
        field(frequency(channel.sweepFromMilliHz));
        field(frequency(channel.sweepToMilliHz));
        field(number(channel.sweepSeconds));
    }
    // The level is written whatever its value, so the line does not lean on the default. Without a
    // percent sign it reads back as dBFS.
    field(number(channel.level));
    if (channel.levelUnit == LevelUnit::Percent)
        text.push_back('%');
    if (channel.offsetPercent != 0.0) {
        field("offset=");
        text.append(number(channel.offsetPercent));
    }
    // Written for a square only, since parseOption() refuses a duty for the other waveforms.
    if (channel.waveform == Waveform::Square) {
        field("duty=");
        text.append(number(channel.dutyPercent));
    }
    if (channel.waveform == Waveform::Sweep)
        field(channel.sweepRepeats ? "repeat" : "once");
    return text;
}

} // namespace

LineResult parseGeneratorLine(std::string_view line) {
    return Parser().parse(line);
}

// A left sine of 440 Hz at -6 dBFS, with the right following it at 90 degrees, gives
// "left=sine:440:-6,right=left:phase=90".
std::string formatGeneratorLine(const GeneratorSettings& settings) {
    std::string text = "left=";
    text.append(channelLine(settings.left));
    text.append(",right=");
    // While the right follows the left its own waveform is not in the line, so reading the line
    // back does not restore it.
    text.append(settings.rightAsLeft ? std::string("left") : channelLine(settings.right));
    // The phase is written with an off right channel too, so that it comes back when read.
    if (settings.rightPhaseDegrees != 0.0) {
        text.append(":phase=");
        text.append(number(settings.rightPhaseDegrees));
    }
    return text;
}

} // namespace scope
