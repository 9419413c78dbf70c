<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>CutList</name>
    <message numerus="yes">
        <source>%n row(s) without thickness: scan the drawing again</source>
        <translation>
            <numerusform>%n row without thickness: scan the drawing again</numerusform>
            <numerusform>%n rows without thickness: scan the drawing again</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n row(s) without length or width</source>
        <translation>
            <numerusform>%n row without length or width</numerusform>
            <numerusform>%n rows without length or width</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n row(s) with no amount</source>
        <translation>
            <numerusform>%n row with no amount</numerusform>
            <numerusform>%n rows with no amount</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PlanDrawing</name>
    <message numerus="yes">
        <source>%n sheet(s)</source>
        <translation>
            <numerusform>%n sheet</numerusform>
            <numerusform>%n sheets</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>cadhost::DrawingView</name>
    <message numerus="yes">
        <source>%n far-off entities not shown: Zoom to all</source>
        <translation>
            <numerusform>%n far-off entity not shown: Zoom to all</numerusform>
            <numerusform>%n far-off entities not shown: Zoom to all</numerusform>
        </translation>
    </message>
</context>
</TS>
