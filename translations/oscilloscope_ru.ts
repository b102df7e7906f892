<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="ru">
<context>
    <name>scope::AudioFile</name>
    <message numerus="yes">
        <source>%n каналов</source>
        <translation>
            <numerusform>%n канал</numerusform>
            <numerusform>%n канала</numerusform>
            <numerusform>%n каналов</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>scope::GeneratorWindow</name>
    <message numerus="yes">
        <source>Программа не успела рассчитать сигнал: вместо %n пар(ы) отсчётов прозвучала тишина.</source>
        <translation>
            <numerusform>Программа не успела рассчитать сигнал: вместо %n пары отсчётов прозвучала тишина.</numerusform>
            <numerusform>Программа не успела рассчитать сигнал: вместо %n пар отсчётов прозвучала тишина.</numerusform>
            <numerusform>Программа не успела рассчитать сигнал: вместо %n пар отсчётов прозвучала тишина.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Звуковая система не получила сигнал вовремя (%n раз(а)) и воспроизвела тишину.</source>
        <translation>
            <numerusform>Звуковая система не получила сигнал вовремя (%n раз) и воспроизвела тишину.</numerusform>
            <numerusform>Звуковая система не получила сигнал вовремя (%n раза) и воспроизвела тишину.</numerusform>
            <numerusform>Звуковая система не получила сигнал вовремя (%n раз) и воспроизвела тишину.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>scope::Oscilloscope</name>
    <message numerus="yes">
        <source>%n пар</source>
        <translation>
            <numerusform>%n пара</numerusform>
            <numerusform>%n пары</numerusform>
            <numerusform>%n пар</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>scope::ResponseWindow</name>
    <message numerus="yes">
        <source>%n пар</source>
        <comment>the delay between the channels</comment>
        <translation>
            <numerusform>%n пара</numerusform>
            <numerusform>%n пары</numerusform>
            <numerusform>%n пар</numerusform>
        </translation>
    </message>
</context>
</TS>
