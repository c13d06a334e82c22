#include "app/style/KeyNames.h"

#include <QStringList>

namespace ostrel {

QString keyNames(const QKeySequence& keys)
{
    // Qt names the key "Meta"; the desktops' keyboard settings and their key caps say "Super".
    // Each part is matched whole, so a key named otherwise is left as Qt writes it.
    QStringList combinations = keys.toString(QKeySequence::NativeText).split(QStringLiteral(", "));
    for (QString& combination : combinations) {
        QStringList parts = combination.split(QLatin1Char('+'));
        for (qsizetype i = 0; i + 1 < parts.size(); ++i)
            if (parts[i] == QLatin1String("Meta"))
                parts[i] = QStringLiteral("Super");
        combination = parts.join(QLatin1Char('+'));
    }
    return combinations.join(QStringLiteral(", "));
}

}  // namespace ostrel
