#pragma once

#include "server/Sql.h"

/// Brings the schema up to date: applies, in order and each in its own transaction, the
/// numbered migrations the database has not seen yet. Instances that start together on one
/// PostgreSQL take turns. Returns the schema's version.
int ApplyMigrations(SqlConnection& db);
