/*
 * Computes the key account names are compared by: the name put in Unicode NFC, then case folded.
 */
#include "NameKey.h"

QString accountNameKey(const QString& name) { return name.normalized(QString::NormalizationForm_C).toCaseFolded(); }
