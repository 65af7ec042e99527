// A thin layer over SQLite's C interface: prepared statements that raise
// LibraryError on failure and take and give Qt strings.
#pragma once

#include <sqlite3.h>

#include <QByteArrayView>
#include <QString>
#include <string>

#include "LibraryIndex.h"

namespace qbx {

// Wraps SQLite's C calls so that each failure throws LibraryError carrying SQLite's own message,
// and passes Qt strings in and out as UTF-8. A Statement owns one prepared statement from
// construction until destruction and cannot be copied. It is used by binding parameters, stepping
// through the rows, reading the current row's columns, then resetting before binding again.
[[noreturn]] inline void ThrowSqlite(sqlite3* db, const char* what) {
    throw LibraryError(std::string(what) + ": " + sqlite3_errmsg(db));
}

inline void Execute(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before sqlite3_free releases it; a null message becomes "unknown
        // error".
        const std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        throw LibraryError(std::string("the library index: ") + why);
    }
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) ThrowSqlite(db, "the library index");
    }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, const QString& v) {
        const QByteArray utf8 = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `utf8` is
        // destroyed when this returns.
        sqlite3_bind_text(s_, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& BindBlob(int i, const std::string& v) {
        sqlite3_bind_blob(s_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int i, qint64 v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    // True while there is a row.
    bool Step() {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) ThrowSqlite(db_, "the library index");
        return false;
    }
    // For statements whose rows are not read: one step, then a reset so the statement can be bound
    // and run again.
    void Run() {
        Step();
        sqlite3_reset(s_);
    }
    void Reset() { sqlite3_reset(s_); }
    qint64 Int(int i) const { return sqlite3_column_int64(s_, i); }
    bool IsNull(int i) const { return sqlite3_column_type(s_, i) == SQLITE_NULL; }
    // Valid until the next step.
    QByteArrayView Blob(int i) const {
        // The pointer belongs to SQLite; copy the bytes if they must outlive the row.
        return {static_cast<const char*>(sqlite3_column_blob(s_, i)), sqlite3_column_bytes(s_, i)};
    }
    QString Text(int i) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s_, i)),
                                 sqlite3_column_bytes(s_, i));
    }

private:
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

}  // namespace qbx
