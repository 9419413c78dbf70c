<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The host's English texts that change with a count: the singular and the
     plural form of each. -->
<TS version="2.1" language="en">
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
