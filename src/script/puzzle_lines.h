// What the two built-in puzzles share: the lines their presses append to the running script
// and the animations they open from a scene's records.
#pragma once
#include <string>

class QScriptBlockClass;
class QPlay_AVIClass;
struct QAnimateStruct;

namespace puzzle {

// The block cut back to the lines read from its file: what an earlier press appended goes.
void CutBack(QScriptBlockClass* script);
// One line appended to the end of the block.
void Append(QScriptBlockClass* script, const std::string& line);
// "command(number);" appended.
void AppendCall(QScriptBlockClass* script, const char* command, int number);
// A played-once animation opened from the record's file, sound, place, face and flags; null
// (with a log line naming who asked) when its video does not open.
QPlay_AVIClass* OpenRecordAnimation(const QAnimateStruct& record, const char* who);

}  // namespace puzzle
