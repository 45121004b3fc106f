#pragma once
// Registers the interface elements "Table" and "Chart" with
// the interface loader. Called from main.
namespace vornik {
void registerChartViews();
// The actions "configurechart", "configuretable" and "exportdata"; done
// by registerChartViews.
void registerChartCommands();
}
