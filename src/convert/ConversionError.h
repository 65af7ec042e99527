// Why a conversion stopped: the output could not be written.
#pragma once

#include <QFileDevice>
#include <QString>
#include <stdexcept>

namespace qbx {

class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    static ConversionError CannotWrite(const QString& path, const QFileDevice& file) {
        return ConversionError(("cannot write \"" + path + "\": " + file.errorString()).toStdString());
    }
    static ConversionError CannotWrite(const QString& path, const QString& why) {
        return ConversionError(("cannot write \"" + path + "\": " + why).toStdString());
    }
};

}  // namespace qbx
