#pragma once

#include <QString>

// Trims spaces, tabs and the other horizontal blanks from both ends; line
// breaks, a carriage return included, stay.
QString trimmedOfBlanks(QStringView text);
