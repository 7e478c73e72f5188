// The command ids of the main window. The program's own events (20000,
// 20001, 20005) are declared with the shell's process-wide state.
#pragma once

inline constexpr int IdUsers = 2001;
inline constexpr int IdGroups = 2002;
inline constexpr int IdDesignerView = 2003;
inline constexpr int IdHideTopic = 2004;
inline constexpr int IdImportXtm = 2011;
inline constexpr int IdExportXtm = 2012;
inline constexpr int IdCreateReport = 2013;
inline constexpr int IdRefreshTopic = 2014;
inline constexpr int IdShortcuts = 2015;
inline constexpr int IdTopicButton = 2016;
inline constexpr int IdFileTypes = 2017;
inline constexpr int IdLanguageChanged = 2018;
inline constexpr int IdApplyTemplate = 2019;
inline constexpr int IdTemplateNote = 2021;
inline constexpr int IdEditScope = 2100;
