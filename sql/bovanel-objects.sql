-- The server objects Bovanel adds to the customer's own: the three objects that the AP status
-- window's "Status Reports" read. For SQL Server 2016 SP1 or later (CREATE OR ALTER, DROP ... IF
-- EXISTS). Run it as an administrator; running it again replaces the objects. Grant SELECT on the
-- view and EXECUTE on the procedures to the role the clerks log in with. Without one of them
-- Bovanel keeps working: the report that needs it names the missing object and this script.
--
-- What the objects read. Of the server's own objects, the views of the contract that Bovanel
-- relies on anyway: VW_GroupStampReady, VW_MasterVendorMap and VW_AutoBatchList. Besides them,
-- five of the site's tables, each named once, by the synonyms below and nowhere else: point each
-- synonym at the table (or view) where the site keeps what it holds, with these columns, before
-- running the script. A synonym whose table does not exist leaves the objects that read it
-- failing, each naming the synonym; the others work.
--
--   BV_APDist           the AP distribution records: RecordID, Vendor, Voucher, Invoice,
--                       AcctgDate, Project, PO, Item, Descr, Match_LVL (3: Solomon's voucher
--                       agrees), Mark ('P' or 'E' when marked for a batch), Batch_Id, SumAmount
--   BV_StampGroup       the stamping groups, one for each linked AP record: RecordID, Status
--                       ('O' open, 'C' closed)
--   BV_AutoBatchDetail  the lines of the auto-batches: Batch_Id, LineNbr, Project, Account, PO,
--                       Vendor, Invoice, Item, Quantity, CSI_Code, Descr, Amount
--   BV_Setting          one row: VarianceThreshold, the variance a group may have and be stamped
--   BV_Project          the organisation's projects: Project, PrjDescr
--
-- Not made here: VW_LastGroupStamp, which the group window's "Rollback Last Stamp" names in its
-- confirmation. It reads the log the embedded server keeps of its stampings, and a customer's
-- server has none that Bovanel knows of; without the view the rollback asks its plain
-- confirmation and rolls back. A site that logs its stampings may make the view over that log,
-- giving the stamping a rollback would undo now (no row when there is none): StampID int, Mode
-- int, Period char(6), Transactions int, StampedAt datetime.
--
-- The objects give each column a type of its own, so that a report reads alike whatever types
-- the site's tables have; a view has no order (each report sorts its rows).

USE VESK_UTIL;
GO

DROP SYNONYM IF EXISTS dbo.BV_APDist;
CREATE SYNONYM dbo.BV_APDist FOR VESK_UTIL.dbo.APDist;
DROP SYNONYM IF EXISTS dbo.BV_StampGroup;
CREATE SYNONYM dbo.BV_StampGroup FOR VESK_UTIL.dbo.StampGroup;
DROP SYNONYM IF EXISTS dbo.BV_AutoBatchDetail;
CREATE SYNONYM dbo.BV_AutoBatchDetail FOR VESK_UTIL.dbo.AutoBatchDetail;
DROP SYNONYM IF EXISTS dbo.BV_Setting;
CREATE SYNONYM dbo.BV_Setting FOR VESK_UTIL.dbo.Setting;
DROP SYNONYM IF EXISTS dbo.BV_Project;
CREATE SYNONYM dbo.BV_Project FOR HALVERN.dbo.Project;
GO

-- Each visible transaction of each open group whose variance exceeds the threshold, with the
-- group's figures as the group window shows them.
CREATE OR ALTER VIEW dbo.VW_VarianceExceededReport AS
SELECT CAST(r.RecordID AS int) AS RecordID,
       CAST(r.Vendor AS varchar(10)) AS Vendor,
       CAST(r.Name AS varchar(60)) AS VendorName,
       CAST(r.Clean_Invoice AS varchar(30)) AS GroupInvoice,
       CAST(r.[Sum Amount] AS money) AS APAmount,
       CAST(r.BalanceCheck AS money) AS BalanceCheck,
       CAST(r.Variance AS money) AS Variance,
       CAST(r.Transactions AS int) AS Transactions,
       CAST(s.VarianceThreshold AS money) AS Threshold,
       CAST(r.FISCALNO AS varchar(6)) AS FISCALNO,
       CAST(r.SYSTEM_CD AS varchar(2)) AS SYSTEM_CD,
       CAST(r.BATCH_ID AS varchar(10)) AS BATCH_ID,
       CAST(r.DETAIL_NUM AS int) AS DETAIL_NUM,
       CAST(r.PROJECT AS varchar(16)) AS PROJECT,
       CAST(r.DESCRIPTION AS varchar(60)) AS DESCRIPTION,
       CAST(r.PERIODSTAMP AS varchar(30)) AS PERIODSTAMP,
       CAST(r.RECORDMARK AS varchar(1)) AS RECORDMARK,
       CAST(r.AMOUNT AS money) AS AMOUNT
  FROM dbo.VW_GroupStampReady r
 CROSS JOIN dbo.BV_Setting s
 WHERE ABS(r.Variance) > s.VarianceThreshold;
GO

-- The AP distribution records of one selection, each with how well Solomon's voucher agrees and
-- how far the record has come: 0 all, 1 matching (Match_LVL 3), 2 non-matching, 3 marked for an
-- EIS batch, 4 marked for a PO batch. A group's figures are those the group window shows. Reads
-- only.
CREATE OR ALTER PROCEDURE dbo.SPBV_APDistReport @Selection int
AS
BEGIN
    SET NOCOUNT ON;
    IF @Selection IS NULL OR @Selection NOT BETWEEN 0 AND 4
    BEGIN
        RAISERROR('Procedure SPBV_APDistReport: unknown mode %d', 16, 1, @Selection);
        RETURN;
    END;
    SELECT CAST(a.RecordID AS int) AS RecordID,
           CAST(a.Vendor AS varchar(10)) AS Vendor,
           CAST(ISNULL(mv.AP_VendorName, 'Vendor not on file') AS varchar(60)) AS VendorName,
           CAST(a.Voucher AS varchar(10)) AS Voucher,
           CAST(a.Invoice AS varchar(30)) AS Invoice,
           CAST(a.AcctgDate AS date) AS AcctgDate,
           CAST(a.Project AS varchar(16)) AS Project,
           CAST(a.PO AS varchar(20)) AS PO,
           CAST(a.Item AS varchar(20)) AS Item,
           CAST(a.Descr AS varchar(60)) AS Descr,
           CAST(CASE a.Match_LVL WHEN 3 THEN 'Agrees' WHEN 2 THEN 'Amount differs'
                                 WHEN 1 THEN 'Not on project' ELSE 'No voucher' END AS varchar(14)) AS MatchText,
           CAST(CASE WHEN a.Batch_Id IS NOT NULL
                          THEN ISNULL(RTRIM(b.Kind) + ' batch ', 'Batch ') + RTRIM(a.Batch_Id)
                     WHEN a.Mark = 'P' THEN 'Marked for PO batch'
                     WHEN a.Mark = 'E' THEN 'Marked for EIS batch'
                     WHEN g.RecordID IS NULL THEN 'Not linked'
                     WHEN g.Status = 'C' THEN 'Group closed'
                     WHEN f.Stamped = f.Transactions THEN 'Stamped'
                     ELSE 'Group open, ' + CONVERT(varchar(10), ISNULL(f.Stamped, 0)) + ' of '
                          + CONVERT(varchar(10), ISNULL(f.Transactions, 0)) + ' stamped'
                END AS varchar(60)) AS Stage,
           CAST(a.SumAmount AS money) AS SumAmount
      FROM dbo.BV_APDist a
      LEFT JOIN dbo.VW_MasterVendorMap mv ON mv.AP_VendorID = a.Vendor
      LEFT JOIN dbo.BV_StampGroup g ON g.RecordID = a.RecordID
      LEFT JOIN (SELECT RecordID, COUNT(*) AS Transactions,
                        SUM(CASE WHEN LEN(LTRIM(PERIODSTAMP)) > 4 THEN 1 ELSE 0 END) AS Stamped
                   FROM dbo.VW_GroupStampReady
                  GROUP BY RecordID) f ON f.RecordID = a.RecordID
      LEFT JOIN dbo.VW_AutoBatchList b ON b.Batch_Id = a.Batch_Id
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
CREATE OR ALTER PROCEDURE dbo.SPBV_AutoBatchDetailReport @Mode int, @Batch varchar(10)
AS
BEGIN
    SET NOCOUNT ON;
    IF @Mode IS NULL OR @Mode NOT IN (0, 1)
    BEGIN
        RAISERROR('Procedure SPBV_AutoBatchDetailReport: unknown mode %d', 16, 1, @Mode);
        RETURN;
    END;
    DECLARE @Id varchar(10) = LTRIM(RTRIM(@Batch));
    IF NOT EXISTS (SELECT 1 FROM dbo.VW_AutoBatchList WHERE Batch_Id = @Id)
    BEGIN
        RAISERROR('Procedure SPBV_AutoBatchDetailReport: unknown batch ''%s''', 16, 1, @Batch);
        RETURN;
    END;
    SELECT CAST(b.Batch_Id AS varchar(10)) AS Batch_Id,
           CAST(b.Kind AS varchar(3)) AS Kind,
           CAST(b.[Desc] AS varchar(40)) AS BatchDescr,
           CAST(b.[Created On] AS datetime) AS CreatedOn,
           CAST(CASE b.Status WHEN 'Open' THEN 'open' ELSE 'post-processed' END AS varchar(14)) AS BatchStatus,
           CAST(b.Details AS int) AS BatchLines,
           CAST(b.Total AS money) AS BatchTotal,
           CAST(d.LineNbr AS int) AS LineNbr,
           CAST(d.Project AS varchar(16)) AS Project,
           CAST(ISNULL(p.PrjDescr, '') AS varchar(60)) AS ProjectName,
           CAST(d.Account AS varchar(16)) AS Account,
           CAST(d.PO AS varchar(20)) AS PO,
           CAST(d.Vendor AS varchar(15)) AS Vendor,
           CAST(d.Invoice AS varchar(30)) AS Invoice,
           CAST(d.Item AS varchar(20)) AS Item,
           CAST(d.Quantity AS decimal(15, 2)) AS Quantity,
           CAST(d.CSI_Code AS varchar(10)) AS CSI_Code,
           CAST(d.Descr AS varchar(60)) AS Descr,
           CAST(d.Amount AS money) AS Amount
      FROM dbo.VW_AutoBatchList b
      JOIN dbo.BV_AutoBatchDetail d ON d.Batch_Id = b.Batch_Id
      LEFT JOIN dbo.BV_Project p ON p.Project = d.Project
     WHERE b.Batch_Id = @Id
       AND (@Mode = 0 OR LTRIM(RTRIM(d.CSI_Code)) IN ('', 'None'))
     ORDER BY d.Project, d.LineNbr;
END;
GO
