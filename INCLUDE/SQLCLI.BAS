' Names of the call-level interface that procedures may include; the
' return codes are in SQL.BAS.
