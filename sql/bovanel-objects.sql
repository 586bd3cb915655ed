-- The server objects Bovanel adds to the customer's own: the last-stamping view, which the group
-- stamping window's "Rollback Last Stamp" names in its confirmation, and the three objects the
-- AP status window's "Status Reports" read. Every other object Bovanel uses is the customer's.
--
-- For SQL Server 2016 SP1 or later (CREATE OR ALTER). Run it as an administrator in the utility
-- database; running it again replaces the objects. The objects read the tables that
-- docs/server.md describes (StampLog, APDist, MasterVendor, StampGroup, AutoBatch,
-- AutoBatchDetail, Setting, HALVERN's Project) and the customer's view VW_GroupStampReady; where
-- the site keeps these under other names, change the FROM clauses to match. Grant SELECT on the
-- views and EXECUTE on the procedures to the role the clerks log in with.
--
-- Without one of them Bovanel keeps working: the window that needs it names the missing object
-- and this script.

USE VESK_UTIL;
GO

-- The stamping a rollback (SPBV_GroupStamp 2) would undo now; no row when there is none.
CREATE OR ALTER VIEW dbo.VW_LastGroupStamp AS
SELECT TOP (1) StampID, Mode, Period, Transactions, StampedAt
  FROM dbo.StampLog
 WHERE RolledBackAt IS NULL
 ORDER BY StampID DESC;
GO

-- Each visible transaction of each open group whose variance exceeds the threshold, with the
-- group's figures as the group window shows them.
CREATE OR ALTER VIEW dbo.VW_VarianceExceededReport AS
SELECT r.RecordID, r.Vendor, r.Name AS VendorName, r.Clean_Invoice AS GroupInvoice,
       r.[Sum Amount] AS APAmount, r.BalanceCheck, r.Variance, r.Transactions,
       s.VarianceThreshold AS Threshold, r.FISCALNO, r.BATCH_ID, r.DETAIL_NUM, r.PROJECT,
       r.DESCRIPTION, r.PERIODSTAMP, r.RECORDMARK, r.AMOUNT
  FROM dbo.VW_GroupStampReady r
 CROSS JOIN dbo.Setting s
 WHERE r.Status = 'Over Threshold';
GO

-- The AP distribution records of one selection, each with how well Solomon's voucher agrees and
-- how far the record has come: 0 all, 1 matching (Match_LVL 3), 2 non-matching, 3 marked for
-- an EIS batch, 4 marked for a PO batch. Reads only.
CREATE OR ALTER PROCEDURE dbo.SPBV_APDistReport @Selection int
AS
BEGIN
    SET NOCOUNT ON;
    IF @Selection IS NULL OR @Selection NOT BETWEEN 0 AND 4
    BEGIN
        RAISERROR('Procedure SPBV_APDistReport: unknown mode %d', 16, 1, @Selection);
        RETURN;
    END;
    SELECT a.RecordID, a.Vendor, ISNULL(mv.AP_VendorName, 'Vendor not on file') AS VendorName,
           a.Voucher, a.Invoice, a.AcctgDate, a.Project, a.PO, a.Item, a.Descr,
           CASE a.Match_LVL WHEN 3 THEN 'Agrees' WHEN 2 THEN 'Amount differs'
                            WHEN 1 THEN 'Not on project' ELSE 'No voucher' END AS MatchText,
           CASE WHEN a.Batch_Id IS NOT NULL
                     THEN ISNULL(RTRIM(b.Kind) + ' batch ', 'Batch ') + RTRIM(a.Batch_Id)
                WHEN a.Mark = 'P' THEN 'Marked for PO batch'
                WHEN a.Mark = 'E' THEN 'Marked for EIS batch'
                WHEN g.RecordID IS NULL THEN 'Not linked'
                WHEN g.Status = 'C' THEN 'Group closed'
                WHEN f.Stamped = f.Transactions THEN 'Stamped'
                ELSE 'Group open, ' + CAST(ISNULL(f.Stamped, 0) AS varchar(10)) + ' of '
                     + CAST(ISNULL(f.Transactions, 0) AS varchar(10)) + ' stamped'
           END AS Stage,
           a.SumAmount
      FROM dbo.APDist a
      LEFT JOIN dbo.MasterVendor mv ON mv.AP_VendorID = a.Vendor
      LEFT JOIN dbo.StampGroup g ON g.RecordID = a.RecordID
      LEFT JOIN (SELECT RecordID, COUNT(*) AS Transactions,
                        SUM(CASE WHEN LEN(LTRIM(PERIODSTAMP)) > 4 THEN 1 ELSE 0 END) AS Stamped
                   FROM dbo.VW_GroupStampReady
                  GROUP BY RecordID) f ON f.RecordID = a.RecordID
      LEFT JOIN dbo.AutoBatch b ON b.Batch_Id = a.Batch_Id
     WHERE @Selection = 0
        OR (@Selection = 1 AND a.Match_LVL = 3)
        OR (@Selection = 2 AND a.Match_LVL <> 3)
        OR (@Selection = 3 AND a.Mark = 'E')
        OR (@Selection = 4 AND a.Mark = 'P')
     ORDER BY VendorName, a.Vendor, a.RecordID;
END;
GO

-- The lines of one auto-batch, all of them (mode 0) or those without a CSI code (mode 1), each
-- with the batch's own figures. The batch id is taken without blanks around it. Reads only.
CREATE OR ALTER PROCEDURE dbo.SPBV_AutoBatchDetailReport @Mode int, @Batch nvarchar(4000)
AS
BEGIN
    SET NOCOUNT ON;
    IF @Mode IS NULL OR @Mode NOT IN (0, 1)
    BEGIN
        RAISERROR('Procedure SPBV_AutoBatchDetailReport: unknown mode %d', 16, 1, @Mode);
        RETURN;
    END;
    DECLARE @Id nvarchar(4000) = LTRIM(RTRIM(@Batch));
    IF NOT EXISTS (SELECT 1 FROM dbo.AutoBatch WHERE Batch_Id = @Id)
    BEGIN
        -- A message quotes at most 60 characters of an argument.
        DECLARE @Shown nvarchar(80) = LEFT(ISNULL(@Batch, ''), 60)
                                      + CASE WHEN LEN(@Batch) > 60 THEN '...' ELSE '' END;
        RAISERROR('Procedure SPBV_AutoBatchDetailReport: unknown batch ''%s''', 16, 1, @Shown);
        RETURN;
    END;
    SELECT b.Batch_Id, b.Kind, b.Descr AS BatchDescr, b.CreatedOn,
           CASE b.Status WHEN 'O' THEN 'open' ELSE 'post-processed' END AS BatchStatus,
           b.Details AS BatchLines, b.Total AS BatchTotal,
           d.LineNbr, d.Project, ISNULL(p.PrjDescr, '') AS ProjectName, d.Account, d.PO, d.Vendor,
           d.Invoice, d.Item, d.Quantity, d.CSI_Code, d.Descr, d.Amount
      FROM dbo.AutoBatch b
      JOIN dbo.AutoBatchDetail d ON d.Batch_Id = b.Batch_Id
      LEFT JOIN HALVERN.dbo.Project p ON p.Project = d.Project
     WHERE b.Batch_Id = @Id
       AND (@Mode = 0 OR LTRIM(RTRIM(d.CSI_Code)) IN ('', 'None'))
     ORDER BY d.Project, d.LineNbr;
END;
GO
