/*
 * Keeps what the user chose for the window, its columns and its boxes in an INI file between runs.
 * ReadChoices and WriteChoices go through the same key tables, so a key changed in a table makes
 * values under the old one unreadable. ChoicesFile gives the path for both. Reading takes a value
 * only when it has the expected form and leaves the member as Choices makes it otherwise, so a
 * damaged entry costs only itself. A file marked with a newer version is neither read nor
 * overwritten.
 */
#include "app/tools/Choices.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <iterator>

#include "hooks/Seams.h"
#include "smf/MeaningNames.h"

namespace {

// The extra columns' keys, in ExtraColumns::Kind's order.
constexpr const char* kKindKeys[] = {"number", "tick", "time", "bar", "offset", "meaning", "gate"};
// ColumnKey uses a kind as index into the table and ReadChoices turns an index back into a kind,
// so a kind added without its key must not compile.
static_assert(std::size(kKindKeys) == ExtraColumns::kKinds);

// The rows' own columns by their titles.
constexpr std::pair<const char16_t*, const char*> kOwnKeys[] = {
    {u"Meas", "meas"}, {u"dTime", "dtime"}, {u"Event-Name", "name"}, {u"Event-Value", "value"}};

// Searched both ways, by key when reading and by value when writing; a reading without a row here
// would not be written.
constexpr std::pair<encoding::Reading, const char*> kReadingKeys[] = {
    {encoding::Reading::Cp932, "shift-jis"},
    {encoding::Reading::Utf8, "utf-8"},
    {encoding::Reading::Latin1, "latin-1"},
    {encoding::Reading::Auto, "auto"},
};

// Widths past this are no widths a person gave.
constexpr int kMaxWidth = 100'000;

// The type is checked first because toPoint() gives (0, 0) for a value that is no point, which
// would pass for a kept place.
std::optional<QPoint> PointOf(const QVariant& value) {
    if (value.typeId() != QMetaType::QPoint) return std::nullopt;
    return value.toPoint();
}

// Whether the settings say they are a newer version's; a version that is
// no number is none of ours either.
bool Newer(const QSettings& settings) {
    const QVariant version = settings.value(QStringLiteral("version"));
    // No version at all, as in a file not yet written, counts as not newer, so that the first
    // write can go ahead.
    if (!version.isValid()) return false;
    bool number = false;
    const int v = version.toInt(&number);
    return !number || v > kChoicesVersion;
}

}  // namespace

// The key for a kind, or an empty string when its number is outside the table.
std::string ColumnKey(ExtraColumns::Kind kind) {
    const int k = static_cast<int>(kind);
    return k >= 0 && k < ExtraColumns::kKinds ? kKindKeys[k] : "";
}

std::string ColumnKey(const QString& title) {
    // The rows' own titles are tried first, then those of the extra columns; a title that is
    // neither gives an empty string.
    for (const auto& [own, key] : kOwnKeys)
        if (title == QString::fromUtf16(own)) return key;
    for (int k = 0; k < ExtraColumns::kKinds; ++k)
        if (title == ExtraColumns::title(static_cast<ExtraColumns::Kind>(k))) return kKindKeys[k];
    return {};
}

QString ChoicesFile() {
    const hooks::testing::Seams& seams = hooks::testing::TheSeams();
    // With the seams active their path is taken even when empty; then ReadChoices returns defaults
    // and WriteChoices returns false, and the user's own file is not touched.
    if (seams.active) return QString::fromStdString(seams.choicesFile);
    // Qt's own name for the file: on this desktop an INI file, ".conf".
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                     QCoreApplication::applicationName())
        .fileName();
}

Choices ReadChoices(const QString& file) {
    Choices choices;
    if (file.isEmpty()) return choices;
    QSettings settings(file, QSettings::IniFormat);
    // A file that can't be read, or is no INI file, gives nothing; one of a
    // newer version may mean other things by the same keys.
    if (settings.status() != QSettings::NoError || Newer(settings)) return choices;

    if (const QVariant geometry = settings.value(QStringLiteral("window/geometry"));
        geometry.typeId() == QMetaType::QByteArray)
        choices.windowGeometry = geometry.toByteArray();
    // The folder is kept as the bytes of a file name and stored as text: encodeName here undoes
    // the decodeName in WriteChoices.
    if (const QVariant folder = settings.value(QStringLiteral("window/folder")); folder.typeId() == QMetaType::QString)
        choices.folder = QFile::encodeName(folder.toString()).toStdString();

    if (const QVariant shown = settings.value(QStringLiteral("columns/shown")); shown.isValid()) {
        // A list, or one value (QSettings writes a list of one so), or
        // empty: none shown.
        const QStringList keys = shown.typeId() == QMetaType::QStringList ? shown.toStringList()
                                 : shown.toString().isEmpty()            ? QStringList()
                                                                         : QStringList{shown.toString()};
        std::vector<ExtraColumns::Kind> kinds;
        for (const QString& key : keys) {
            // The position in the table is the kind: "time" is found at 2 and becomes kind 2.
            // Unknown keys and repeats are dropped and the order is kept, so "tick, foo, time,
            // tick" gives tick, time.
            const auto* at = std::find(std::begin(kKindKeys), std::end(kKindKeys), key.toStdString());
            const auto kind = static_cast<ExtraColumns::Kind>(at - std::begin(kKindKeys));
            if (at != std::end(kKindKeys) && std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
                kinds.push_back(kind);
        }
        choices.columnsShown = kinds;
    }
    settings.beginGroup(QStringLiteral("widths"));
    for (const QString& key : settings.childKeys()) {
        bool number = false;
        const int width = settings.value(key).toInt(&number);
        const std::string column = key.toStdString();
        // A width counts only under a key of one of the two tables, so stray entries don't get
        // into the map.
        const bool known = std::find(std::begin(kKindKeys), std::end(kKindKeys), column) != std::end(kKindKeys) ||
                           std::any_of(std::begin(kOwnKeys), std::end(kOwnKeys),
                                       [&column](const auto& own) { return column == own.second; });
        // Text that is no number leaves number false; 0, negative widths and those above kMaxWidth
        // are dropped too, and 100000 itself is still taken.
        if (known && number && width > 0 && width <= kMaxWidth) choices.columnWidths[column] = width;
    }
    // Must come before the next lookup, or "texts/reading" would be sought as
    // "widths/texts/reading".
    settings.endGroup();
    if (const QVariant reading = settings.value(QStringLiteral("texts/reading")); reading.typeId() == QMetaType::QString)
        for (const auto& [value, key] : kReadingKeys)
            if (reading.toString() == QLatin1StringView(key)) choices.textReading = value;
    choices.findBoxPlace = PointOf(settings.value(QStringLiteral("boxes/find")));
    choices.goToBoxPlace = PointOf(settings.value(QStringLiteral("boxes/goto")));
    choices.filterBoxPlace = PointOf(settings.value(QStringLiteral("boxes/filter")));
    if (const QVariant octave = settings.value(QStringLiteral("notes/middle-c")); octave.typeId() == QMetaType::QString) {
        if (octave.toString() == QLatin1StringView("C4")) choices.middleCOctave = smf::kMiddleCOctave4;
        if (octave.toString() == QLatin1StringView("C3")) choices.middleCOctave = smf::kMiddleCOctave3;
    }
    // An INI file gives a plain value back as a string, so the two words are compared as text;
    // anything else, such as "1", leaves the choice unset.
    if (const QVariant shown = settings.value(QStringLiteral("roll/shown")); shown.typeId() == QMetaType::QString) {
        if (shown.toString() == QLatin1StringView("true")) choices.rollShown = true;
        if (shown.toString() == QLatin1StringView("false")) choices.rollShown = false;
    }
    if (const QVariant height = settings.value(QStringLiteral("roll/height")); height.isValid()) {
        bool number = false;
        const int pixels = height.toInt(&number);
        // The limit for widths serves for the height as well.
        if (number && pixels > 0 && pixels <= kMaxWidth) choices.rollHeight = pixels;
    }
    return choices;
}

// Changes only the keys of members that are set: an unset one leaves what the file already holds,
// except for the widths, which are replaced as a whole. Returns false for an empty path, a newer
// version's file or a failed write.
bool WriteChoices(const QString& file, const Choices& choices) {
    if (file.isEmpty()) return false;
    QSettings settings(file, QSettings::IniFormat);
    // A newer version's file stays as that version wrote it; one that can't
    // be read is written whole again.
    if (Newer(settings)) return false;
    settings.setValue(QStringLiteral("version"), kChoicesVersion);
    if (!choices.windowGeometry.isEmpty()) settings.setValue(QStringLiteral("window/geometry"), choices.windowGeometry);
    if (!choices.folder.empty())
        settings.setValue(QStringLiteral("window/folder"), QFile::decodeName(QByteArray::fromStdString(choices.folder)));
    if (choices.columnsShown) {
        QStringList keys;
        for (const ExtraColumns::Kind kind : *choices.columnsShown) keys << QString::fromStdString(ColumnKey(kind));
        settings.setValue(QStringLiteral("columns/shown"), keys);
    }
    // Without this, a width no longer in the map would stay in the file: with gate=80 stored and
    // only tick=60 in the map, gate would come back at the next reading.
    settings.remove(QStringLiteral("widths"));
    for (const auto& [key, width] : choices.columnWidths)
        settings.setValue(QStringLiteral("widths/") + QString::fromStdString(key), width);
    if (choices.textReading)
        for (const auto& [value, key] : kReadingKeys)
            if (*choices.textReading == value) settings.setValue(QStringLiteral("texts/reading"), QString::fromLatin1(key));
    if (choices.findBoxPlace) settings.setValue(QStringLiteral("boxes/find"), *choices.findBoxPlace);
    if (choices.goToBoxPlace) settings.setValue(QStringLiteral("boxes/goto"), *choices.goToBoxPlace);
    if (choices.filterBoxPlace) settings.setValue(QStringLiteral("boxes/filter"), *choices.filterBoxPlace);
    // Any octave other than kMiddleCOctave3 is written as C4.
    if (choices.middleCOctave)
        settings.setValue(QStringLiteral("notes/middle-c"),
                          *choices.middleCOctave == smf::kMiddleCOctave3 ? QStringLiteral("C3") : QStringLiteral("C4"));
    if (choices.rollShown)
        settings.setValue(QStringLiteral("roll/shown"), *choices.rollShown ? QStringLiteral("true") : QStringLiteral("false"));
    if (choices.rollHeight) settings.setValue(QStringLiteral("roll/height"), *choices.rollHeight);
    // Writes the file now rather than when settings is destroyed, so that the status returned
    // covers the writing itself.
    settings.sync();
    return settings.status() == QSettings::NoError;
}
