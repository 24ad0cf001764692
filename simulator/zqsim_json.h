// A small JSON reader that keeps the line and column of every value and key, so that a mistake in
// a hand-written simulated-system file can be reported where it is. QJsonDocument loses positions.
#ifndef SIMULATOR_ZQSIM_JSON_H
#define SIMULATOR_ZQSIM_JSON_H

#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace zqsim {

struct JsonPos {
    int line = 1;
    int column = 1;
};

struct JsonValue {
    enum Type { Null, Bool, Number, String, Array, Object };
    struct Member;

    Type type = Null;
    JsonPos pos;
    bool boolean = false;
    double number = 0.0;
    QString text;                  // String
    std::vector<JsonValue> items;  // Array
    std::vector<Member> members;   // Object, in file order; keys are unique

    const JsonValue *member(const QString &key) const;
    static const char *typeName(Type type);
};

struct JsonValue::Member {
    QString key;
    JsonPos keyPos;
    JsonValue value;
};

// Parses the whole text as one JSON value. On failure returns false and sets errorPos and error
// (a short reason without position). Objects with a repeated key are refused.
bool parseJson(const QByteArray &text, JsonValue *out, JsonPos *errorPos, QString *error);

} // namespace zqsim

#endif // SIMULATOR_ZQSIM_JSON_H
