// Why a conversion stopped: the output could not be written.
#pragma once

#include <QFileDevice>
#include <QString>
#include <stdexcept>

namespace qbx {

class ConversionError : public std::runtime_error {
public:
    ConversionError(const std::string& message, const QString& why = {}) : std::runtime_error(message), why_(why) {}
    static ConversionError CannotWrite(const QString& path, const QFileDevice& file) {
        return CannotWrite(path, file.errorString());
    }
    static ConversionError CannotWrite(const QString& path, const QString& why) {
        return ConversionError(("cannot write \"" + path + "\": " + why).toStdString(), why);
    }
    // What went wrong, without the file it went wrong with.
    const QString& Why() const { return why_; }

private:
    QString why_;
};

}  // namespace qbx
