/*
 * Reads result columns as the type the caller wants, and ends write transactions: a
 * WriteTransaction destroyed without a successful Commit rolls back, swallowing SqlError because a
 * destructor must not throw.
 */
#include "server/Sql.h"

// NULL and bytes read as 0; text must start with a number or std::stoll throws.
std::int64_t SqlRow::Int(std::size_t i) const {
    const SqlValue& v = columns.at(i);
    if (const auto* n = std::get_if<std::int64_t>(&v)) {
        return *n;
    }
    if (const auto* s = std::get_if<std::string>(&v)) {
        return std::stoll(*s);
    }
    return 0;
}

std::string SqlRow::Text(std::size_t i) const {
    const SqlValue& v = columns.at(i);
    if (const auto* s = std::get_if<std::string>(&v)) {
        return *s;
    }
    if (const auto* b = std::get_if<SqlBlob>(&v)) {
        return b->bytes;
    }
    if (const auto* n = std::get_if<std::int64_t>(&v)) {
        return std::to_string(*n);
    }
    return {};
}

bool SqlRow::IsNull(std::size_t i) const {
    return std::holds_alternative<std::monostate>(columns.at(i));
}

WriteTransaction::~WriteTransaction() {
    if (!done) {
        try {
            db.Rollback();
        } catch (const SqlError&) {
            // The connection is gone; its transaction went with it.
        }
    }
}

void WriteTransaction::Commit() {
    db.Commit();
    // Reached only when COMMIT succeeded, so a failed commit still gets its rollback.
    done = true;
}
