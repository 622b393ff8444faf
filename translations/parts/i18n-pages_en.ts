<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Catalogue</name>
    <message>
        <source>Напряжение  Uan</source>
        <translation>Voltage  Uan</translation>
    </message>
    <message>
        <source>B</source>
        <translation>V</translation>
    </message>
    <message>
        <source>Напряжение  Ubn</source>
        <translation>Voltage  Ubn</translation>
    </message>
    <message>
        <source>Напряжение  Ucn</source>
        <translation>Voltage  Ucn</translation>
    </message>
    <message>
        <source>Ток  Ia</source>
        <translation>Current  Ia</translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>Ток  Ib</source>
        <translation>Current  Ib</translation>
    </message>
    <message>
        <source>Ток  Ic</source>
        <translation>Current  Ic</translation>
    </message>
    <message>
        <source>Напряжение линейное  Uab</source>
        <translation>Line voltage  Uab</translation>
    </message>
    <message>
        <source>Напряжение линейное  Ubc</source>
        <translation>Line voltage  Ubc</translation>
    </message>
    <message>
        <source>Напряжение линейное  Uca</source>
        <translation>Line voltage  Uca</translation>
    </message>
    <message>
        <source>Мощность активная  Pa</source>
        <translation>Active power  Pa</translation>
    </message>
    <message>
        <source>Вт</source>
        <translation>W</translation>
    </message>
    <message>
        <source>Мощность активная  Pb</source>
        <translation>Active power  Pb</translation>
    </message>
    <message>
        <source>Мощность активная  Pc</source>
        <translation>Active power  Pc</translation>
    </message>
    <message>
        <source>Мощность реактивная  Qa</source>
        <translation>Reactive power  Qa</translation>
    </message>
    <message>
        <source>Bap</source>
        <translation>var</translation>
    </message>
    <message>
        <source>Мощность реактивная  Qb</source>
        <translation>Reactive power  Qb</translation>
    </message>
    <message>
        <source>Мощность реактивная  Qc</source>
        <translation>Reactive power  Qc</translation>
    </message>
    <message>
        <source>Мощность полная  Sa</source>
        <translation>Apparent power  Sa</translation>
    </message>
    <message>
        <source>ВА</source>
        <translation>VA</translation>
    </message>
    <message>
        <source>Мощность полная  Sb</source>
        <translation>Apparent power  Sb</translation>
    </message>
    <message>
        <source>Мощность полная  Sc</source>
        <translation>Apparent power  Sc</translation>
    </message>
    <message>
        <source>Коеффициент мощности  Cos Фa</source>
        <translation>Power factor  Cos φa</translation>
    </message>
    <message>
        <source>Коеффициент мощности  Cos Фb</source>
        <translation>Power factor  Cos φb</translation>
    </message>
    <message>
        <source>Коеффициент мощности  Cos Фc</source>
        <translation>Power factor  Cos φc</translation>
    </message>
    <message>
        <source>Мощность активная суммарная  P</source>
        <translation>Total active power  P</translation>
    </message>
    <message>
        <source>Мощность реактивная суммарная  Q</source>
        <translation>Total reactive power  Q</translation>
    </message>
    <message>
        <source>Мощность полная суммарная  S</source>
        <translation>Total apparent power  S</translation>
    </message>
    <message>
        <source>Коеффициент мощности сумм.  Cos Ф</source>
        <translation>Total power factor  Cos φ</translation>
    </message>
    <message>
        <source>Частота  F</source>
        <translation>Frequency  F</translation>
    </message>
    <message>
        <source>Гц</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>Напряжение среднее  Un</source>
        <translation>Average voltage  Un</translation>
    </message>
    <message>
        <source>Ток средний  I</source>
        <translation>Average current  I</translation>
    </message>
    <message>
        <source>Напряжение линейное среднее U</source>
        <translation>Average line voltage U</translation>
    </message>
    <message>
        <source>Напряжение  Ua</source>
        <translation>Voltage  Ua</translation>
    </message>
    <message>
        <source>Напряжение  Ub</source>
        <translation>Voltage  Ub</translation>
    </message>
    <message>
        <source>Напряжение  Uc</source>
        <translation>Voltage  Uc</translation>
    </message>
    <message>
        <source>Напряжение линейное  Ua-b</source>
        <translation>Line voltage  Ua-b</translation>
    </message>
    <message>
        <source>Напряжение линейное  Ub-c</source>
        <translation>Line voltage  Ub-c</translation>
    </message>
    <message>
        <source>Напряжение линейное  Uc-a</source>
        <translation>Line voltage  Uc-a</translation>
    </message>
    <message>
        <source>Коеффициент мощности  Cos Fa</source>
        <translation>Power factor  Cos Fa</translation>
    </message>
    <message>
        <source>Коеффициент мощности  Cos Fb</source>
        <translation>Power factor  Cos Fb</translation>
    </message>
    <message>
        <source>Коеффициент мощности  Cos Fc</source>
        <translation>Power factor  Cos Fc</translation>
    </message>
    <message>
        <source>нет информ.</source>
        <translation>no data</translation>
    </message>
    <message>
        <source>к</source>
        <translation>k</translation>
    </message>
    <message>
        <source>М</source>
        <translation>M</translation>
    </message>
    <message>
        <source>Г</source>
        <translation>G</translation>
    </message>
</context>
<context>
    <name>ClockPage</name>
    <message>
        <source>Дата и время</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>часов</source>
        <translation>hours</translation>
    </message>
    <message>
        <source>минут</source>
        <translation>minutes</translation>
    </message>
    <message>
        <source>секунд</source>
        <translation>seconds</translation>
    </message>
    <message>
        <source>Запись</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Текущее время</source>
        <translation>Current time</translation>
    </message>
    <message>
        <source>Чтение</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Текущее время:</source>
        <translation>Current time:</translation>
    </message>
    <message>
        <source>Разница:</source>
        <translation>Difference:</translation>
    </message>
    <message>
        <source>Логический номер не является целым числом. Запрос не отправлен.</source>
        <translation>The logical number is not an integer. Request not sent.</translation>
    </message>
</context>
<context>
    <name>CurrentConverterPage</name>
    <message>
        <source>Задаваемые параметры</source>
        <translation>Assigned parameters</translation>
    </message>
    <message>
        <source>Наименование</source>
        <translation>Name</translation>
    </message>
</context>
<context>
    <name>CurrentOutput</name>
    <message>
        <source>Верхний предел</source>
        <translation>Upper limit</translation>
    </message>
    <message>
        <source>Среднее значение</source>
        <translation>Middle value</translation>
    </message>
    <message>
        <source>Нижний предел</source>
        <translation>Lower limit</translation>
    </message>
    <message>
        <source>   Старт</source>
        <translation>   Start</translation>
    </message>
    <message>
        <source>   Стоп</source>
        <translation>   Stop</translation>
    </message>
    <message>
        <source> Не установлен режим коррекции токовых выходов !</source>
        <translation> Current output correction mode not set !</translation>
    </message>
    <message>
        <source>Информация записана </source>
        <translation>Settings written </translation>
    </message>
    <message>
        <source> Нет ответа на команду выхода из режима коррекции токовых выходов !
Прибор может оставаться в режиме коррекции.</source>
        <translation> No reply to the command that ends current output correction !
The device may still be in correction mode.</translation>
    </message>
</context>
<context>
    <name>CurrentOutputPage</name>
    <message>
        <source>Установить связь:</source>
        <translation>Link:</translation>
    </message>
    <message>
        <source>Сохранить изменения:</source>
        <translation>Save changes:</translation>
    </message>
    <message>
        <source>Пределы</source>
        <translation>Limits</translation>
    </message>
    <message>
        <source>Аппаратная реализация</source>
        <translation>Hardware variant</translation>
    </message>
    <message>
        <source>Запись</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Токовый выход %1</source>
        <translation>Current output %1</translation>
    </message>
    <message>
        <source>Измеренное значение</source>
        <translation>Measured value</translation>
    </message>
    <message>
        <source>Измеренное значение, выход %1</source>
        <translation>Measured value, output %1</translation>
    </message>
    <message>
        <source>Ввод</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>%1, выход %2</source>
        <translation>%1, output %2</translation>
    </message>
</context>
<context>
    <name>DeviceClock</name>
    <message>
        <source>%1ч  %2м  %3с</source>
        <translation>%1h  %2m  %3s</translation>
    </message>
</context>
<context>
    <name>IndicatorView</name>
    <message>
        <source>Отображаемая информация</source>
        <translation>Displayed values</translation>
    </message>
</context>
<context>
    <name>InfoChannel</name>
    <message>
        <source>информация отсутствует</source>
        <translation>no information</translation>
    </message>
    <message>
        <source>  норма</source>
        <translation>  normal</translation>
    </message>
    <message>
        <source>ошибка: </source>
        <translation>error: </translation>
    </message>
</context>
<context>
    <name>InfoChannelView</name>
    <message>
        <source>  Ошибка контрольной суммы !</source>
        <translation>  CRC error !</translation>
    </message>
    <message>
        <source> Ошибка приема информации !</source>
        <translation> Receive error !</translation>
    </message>
    <message>
        <source>Предельное
значение напряжения:</source>
        <translation>Voltage
limit:</translation>
    </message>
    <message>
        <source>Предельное
значение тока:</source>
        <translation>Current
limit:</translation>
    </message>
    <message>
        <source>Версия
программы:</source>
        <translation>Program
version:</translation>
    </message>
    <message>
        <source>Состояние
прибора:</source>
        <translation>Device
status:</translation>
    </message>
</context>
<context>
    <name>LineAppender</name>
    <message>
        <source>Не удалось прочитать файл «%1»: %2</source>
        <translation>Cannot read the file “%1”: %2</translation>
    </message>
    <message>
        <source>«%1» — это папка, а не файл.</source>
        <translation>“%1” is a folder, not a file.</translation>
    </message>
    <message>
        <source>Не удалось открыть файл «%1» для записи: %2</source>
        <translation>Cannot open the file “%1” for writing: %2</translation>
    </message>
    <message>
        <source>Запись в файл «%1» остановлена: файл удален или перемещен.</source>
        <translation>Writing to the file “%1” stopped: the file was deleted or moved.</translation>
    </message>
    <message>
        <source>Запись в файл «%1» остановлена: %2</source>
        <translation>Writing to the file “%1” stopped: %2</translation>
    </message>
</context>
<context>
    <name>MainParameterPage</name>
    <message>
        <source> Предыдущая запись еще не подтверждена прибором !
Повторите запись после ответа.</source>
        <translation> The previous write is not yet confirmed by the device !
Write again after the reply.</translation>
    </message>
    <message>
        <source>Запись</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Версия программы:</source>
        <translation>Program version:</translation>
    </message>
    <message>
        <source>Количество измеряемых параметров:</source>
        <translation>Number of measured values:</translation>
    </message>
    <message>
        <source>Схема подключения:</source>
        <translation>Wiring scheme:</translation>
    </message>
    <message>
        <source>Версия прибора:</source>
        <translation>Device version:</translation>
    </message>
    <message>
        <source>Настройки канала связи</source>
        <translation>Link settings</translation>
    </message>
    <message>
        <source>Логический номер</source>
        <translation>Logical number</translation>
    </message>
    <message>
        <source>Скорость</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>Паритет</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>Настройка параметров</source>
        <translation>Parameter settings</translation>
    </message>
    <message>
        <source>Номер прибора</source>
        <translation>Device number</translation>
    </message>
    <message>
        <source>Год выпуска</source>
        <translation>Production year</translation>
    </message>
    <message>
        <source>Яркость</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>Отображаемые параметры</source>
        <translation>Displayed parameters</translation>
    </message>
    <message>
        <source>Наименование</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Строка индикатора %1</source>
        <translation>Display line %1</translation>
    </message>
    <message>
        <source>     Читать</source>
        <translation>     Read</translation>
    </message>
</context>
<context>
    <name>MainParameters</name>
    <message>
        <source>отключен</source>
        <translation>none</translation>
    </message>
    <message>
        <source>нечетный</source>
        <translation>odd</translation>
    </message>
    <message>
        <source>четный</source>
        <translation>even</translation>
    </message>
    <message>
        <source>Информация не корректна</source>
        <translation>Invalid information</translation>
    </message>
    <message>
        <source>Логический номер должен <byte value="xd"/>находиться в пределах <byte value="xd"/>от 1 до 247 </source>
        <translation>The logical number must <byte value="xd"/>be in the range <byte value="xd"/>1 to 247 </translation>
    </message>
    <message>
        <source>Ошибочная скорость порта: </source>
        <translation>Invalid port baud rate: </translation>
    </message>
    <message>
        <source>максим.</source>
        <translation>max.</translation>
    </message>
    <message>
        <source>средняя</source>
        <translation>medium</translation>
    </message>
    <message>
        <source>низкая</source>
        <translation>low</translation>
    </message>
    <message>
        <source>Информация записана </source>
        <translation>Settings written </translation>
    </message>
    <message>
        <source>Информация не задана</source>
        <translation>No value given</translation>
    </message>
    <message>
        <source>Трех элементная</source>
        <translation>Three-element</translation>
    </message>
    <message>
        <source>Двух элементная</source>
        <translation>Two-element</translation>
    </message>
    <message>
        <source>Значение должно <byte value="xd"/>находиться в пределах <byte value="xd"/>от 0 до 65535 </source>
        <translation>The value must <byte value="xd"/>be in the range <byte value="xd"/>0 to 65535 </translation>
    </message>
</context>
<context>
    <name>MeasuredGridView</name>
    <message>
        <source>Uan, B = </source>
        <translation>Uan, V = </translation>
    </message>
    <message>
        <source>Ubn, B = </source>
        <translation>Ubn, V = </translation>
    </message>
    <message>
        <source>Ucn, B = </source>
        <translation>Ucn, V = </translation>
    </message>
    <message>
        <source>Uср, B = </source>
        <translation>Uavg, V = </translation>
    </message>
    <message>
        <source>Uab, B = </source>
        <translation>Uab, V = </translation>
    </message>
    <message>
        <source>Ubc, B = </source>
        <translation>Ubc, V = </translation>
    </message>
    <message>
        <source>Uca, B = </source>
        <translation>Uca, V = </translation>
    </message>
    <message>
        <source>Ia, A = </source>
        <translation>Ia, A = </translation>
    </message>
    <message>
        <source>Ib, A = </source>
        <translation>Ib, A = </translation>
    </message>
    <message>
        <source>Ic, A = </source>
        <translation>Ic, A = </translation>
    </message>
    <message>
        <source>Iср, A = </source>
        <translation>Iavg, A = </translation>
    </message>
    <message>
        <source>Pa, Bт = </source>
        <translation>Pa, W = </translation>
    </message>
    <message>
        <source>Pb, Bт = </source>
        <translation>Pb, W = </translation>
    </message>
    <message>
        <source>Pc, Bт = </source>
        <translation>Pc, W = </translation>
    </message>
    <message>
        <source>P,  Bт =</source>
        <translation>P,  W =</translation>
    </message>
    <message>
        <source>Qa, вар = </source>
        <translation>Qa, var = </translation>
    </message>
    <message>
        <source>Qb, вар = </source>
        <translation>Qb, var = </translation>
    </message>
    <message>
        <source>Qc, вар = </source>
        <translation>Qc, var = </translation>
    </message>
    <message>
        <source>Q, вар = </source>
        <translation>Q, var = </translation>
    </message>
    <message>
        <source>Sa, BА = </source>
        <translation>Sa, VA = </translation>
    </message>
    <message>
        <source>Sb, BА = </source>
        <translation>Sb, VA = </translation>
    </message>
    <message>
        <source>Sc, BА = </source>
        <translation>Sc, VA = </translation>
    </message>
    <message>
        <source>S,  BА =</source>
        <translation>S,  VA =</translation>
    </message>
    <message>
        <source>Kpa =</source>
        <translation>PFa =</translation>
    </message>
    <message>
        <source>Kpb =</source>
        <translation>PFb =</translation>
    </message>
    <message>
        <source>Kpc =</source>
        <translation>PFc =</translation>
    </message>
    <message>
        <source>Kp   =</source>
        <translation>PF   =</translation>
    </message>
    <message>
        <source>F, Гц =</source>
        <translation>F, Hz =</translation>
    </message>
    <message>
        <source>Напряжение</source>
        <translation>Voltage</translation>
    </message>
    <message>
        <source>Напряжение линейное</source>
        <translation>Line voltage</translation>
    </message>
    <message>
        <source>Ток</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>Мощность активная</source>
        <translation>Active power</translation>
    </message>
    <message>
        <source>Мощность реактивная</source>
        <translation>Reactive power</translation>
    </message>
    <message>
        <source>Мощность полная</source>
        <translation>Apparent power</translation>
    </message>
    <message>
        <source>Коэффициент мощности</source>
        <translation>Power factor</translation>
    </message>
    <message>
        <source>Частота</source>
        <translation>Frequency</translation>
    </message>
</context>
<context>
    <name>MeasuredValuesPage</name>
    <message>
        <source>Отчет</source>
        <translation>Report</translation>
    </message>
</context>
<context>
    <name>MeasurementLog</name>
    <message>
        <source>Не задано имя файла для записи измерений.</source>
        <translation>No file name given for the measurement log.</translation>
    </message>
    <message>
        <source>Файл «%1» не является журналом измерений: его первая строка не совпадает с заголовком журнала. Выберите новый файл или журнал, начатый этой программой.</source>
        <translation>The file “%1” is not a measurement log: its first line differs from the log header. Choose a new file or a log started by this program.</translation>
    </message>
</context>
<context>
    <name>MeasurementLogButton</name>
    <message>
        <source>Запись измеренных значений в файл</source>
        <translation>Log measured values to a file</translation>
    </message>
    <message>
        <source>Файлы CSV (*.csv);;Все файлы (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>Запись в файл</source>
        <translation>Log to file</translation>
    </message>
    <message>
        <source>Дописывать каждое принятое измерение строкой в файл CSV</source>
        <translation>Append every measurement received as a line to a CSV file</translation>
    </message>
    <message>
        <source>измерения.csv</source>
        <translation>measurements.csv</translation>
    </message>
</context>
<context>
    <name>Metrology</name>
    <message>
        <source>Напряжение</source>
        <translation>Voltage</translation>
    </message>
    <message>
        <source>Ток</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>Мощность активная</source>
        <translation>Active power</translation>
    </message>
    <message>
        <source>Напряжение линейное</source>
        <translation>Line voltage</translation>
    </message>
    <message>
        <source>Мощность</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>фаза A</source>
        <translation>phase A</translation>
    </message>
    <message>
        <source>фаза C</source>
        <translation>phase C</translation>
    </message>
    <message>
        <source> Предыдущее значение еще не записано в прибор !
Повторите ввод после его подтверждения.</source>
        <translation> The previous value is not yet written to the device !
Enter it again once it is confirmed.</translation>
    </message>
</context>
<context>
    <name>MetrologyPage</name>
    <message>
        <source>   Старт</source>
        <translation>   Start</translation>
    </message>
    <message>
        <source>   Стоп</source>
        <translation>   Stop</translation>
    </message>
    <message>
        <source>Двух элементная</source>
        <translation>Two-element</translation>
    </message>
    <message>
        <source>Трех элементная</source>
        <translation>Three-element</translation>
    </message>
    <message>
        <source>Двойной щелчок — ввести действительное значение</source>
        <translation>Double-click to enter the true value</translation>
    </message>
    <message>
        <source>Ввод</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>Установить связь:</source>
        <translation>Link:</translation>
    </message>
    <message>
        <source>Сохранить изменения:</source>
        <translation>Save changes:</translation>
    </message>
</context>
<context>
    <name>OutputUpDown</name>
    <message>
        <source>вверх</source>
        <translation>up</translation>
    </message>
    <message>
        <source>вниз</source>
        <translation>down</translation>
    </message>
</context>
<context>
    <name>RatioGroup</name>
    <message>
        <source>, первичное</source>
        <translation>, primary</translation>
    </message>
    <message>
        <source>, вторичное</source>
        <translation>, secondary</translation>
    </message>
    <message>
        <source>Схема подключения</source>
        <translation>Wiring scheme</translation>
    </message>
    <message>
        <source>Коефф. преобразования напряжения</source>
        <translation>VT transformation ratio</translation>
    </message>
    <message>
        <source>, B</source>
        <translation>, V</translation>
    </message>
    <message>
        <source>Коефф. преобразования тока</source>
        <translation>CT transformation ratio</translation>
    </message>
    <message>
        <source>, A</source>
        <translation>, A</translation>
    </message>
    <message>
        <source>Прочитать  </source>
        <translation>Read  </translation>
    </message>
    <message>
        <source>Записать  </source>
        <translation>Write  </translation>
    </message>
</context>
<context>
    <name>Ratios</name>
    <message>
        <source>  Запись схемы подключения</source>
        <translation>  Writing the wiring scheme</translation>
    </message>
    <message>
        <source>  Запись значения напряжения трансформатора напряжения</source>
        <translation>  Writing the VT voltage</translation>
    </message>
    <message>
        <source>  Запись значения входного напряжения</source>
        <translation>  Writing the input voltage</translation>
    </message>
    <message>
        <source>  Запись значения тока трансформатора тока</source>
        <translation>  Writing the CT current</translation>
    </message>
    <message>
        <source>  Запись значение входного тока</source>
        <translation>  Writing the input current</translation>
    </message>
    <message>
        <source>двух элементная</source>
        <translation>two-element</translation>
    </message>
    <message>
        <source>трех элементная</source>
        <translation>three-element</translation>
    </message>
    <message>
        <source>Информация записана </source>
        <translation>Settings written </translation>
    </message>
</context>
<context>
    <name>RemoteIndicatorPage</name>
    <message>
        <source>Записать  </source>
        <translation>Write  </translation>
    </message>
    <message>
        <source>Прочитать  </source>
        <translation>Read  </translation>
    </message>
    <message>
        <source>Отображаемые параметры</source>
        <translation>Displayed parameters</translation>
    </message>
    <message>
        <source>Наименование</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Уставки</source>
        <translation>Setpoints</translation>
    </message>
    <message>
        <source>превышения</source>
        <translation>high</translation>
    </message>
    <message>
        <source>принижения</source>
        <translation>low</translation>
    </message>
    <message>
        <source>Схема подключения</source>
        <translation>Wiring scheme</translation>
    </message>
    <message>
        <source>двух элементная</source>
        <translation>two-element</translation>
    </message>
    <message>
        <source>трех элементная</source>
        <translation>three-element</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Введите значение</source>
        <translation>Enter value</translation>
    </message>
    <message>
        <source>Ввод</source>
        <translation>Enter</translation>
    </message>
</context>
<context>
    <name>TrendWindow</name>
    <message>
        <source>1 мин</source>
        <translation>1 min</translation>
    </message>
    <message>
        <source>10 мин</source>
        <translation>10 min</translation>
    </message>
    <message>
        <source>60 мин</source>
        <translation>60 min</translation>
    </message>
    <message>
        <source>Тренды</source>
        <translation>Trends</translation>
    </message>
    <message>
        <source>Автомасштаб</source>
        <translation>Autoscale</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Сброс</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Сохранить PNG…</source>
        <translation>Save PNG…</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Интервал:</source>
        <translation>Span:</translation>
    </message>
    <message>
        <source>Сохранить PNG</source>
        <translation>Save PNG</translation>
    </message>
    <message>
        <source>Не удалось сохранить рисунок в файл %1: %2</source>
        <translation>Cannot save the picture to the file %1: %2</translation>
    </message>
</context>
<context>
    <name>TrimSpinButton</name>
    <message>
        <source>вверх</source>
        <translation>up</translation>
    </message>
    <message>
        <source>вниз</source>
        <translation>down</translation>
    </message>
</context>
<context>
    <name>ValueEntry</name>
    <message>
        <source>«%1» не является допустимым числом с плавающей точкой.</source>
        <translation>“%1” is not a valid floating-point number.</translation>
    </message>
    <message>
        <source>Информация не задана</source>
        <translation>No value given</translation>
    </message>
</context>
</TS>
